// The layout of text lines through the engine state: cell counts, wrapping, kinsoku,
// indentation, continuation, inline assignments, ruby, links and vertical writing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/stage.h"
#include "support/script_fixture.h"
#include "text/message_window.h"

namespace korv::test {
namespace {

// Tests run script commands and text lines on a real Engine and then read the state they leave.
// Commands and Show work on the same engine, whose text member holds the cursor, the links and the
// window settings and whose log holds the page text, so their order within a test matters. The
// fixture is a local variable of each test body, which gives each test and each table row a fresh
// engine with a 640 × 480 screen.
class TextFixture : public ScriptFixture {
 public:
  // The screen size is set before the surfaces are created, and the message window is reset only
  // once the surfaces exist.
  TextFixture() {
    engine().startup.screenWidth = 640;
    engine().startup.screenHeight = 480;
    CreateScreenSurfaces(engine());
    RestorePassSettings(engine());
    ResetMessageWindow(engine());
    // This has to follow ResetMessageWindow, which puts the speed back to 20.
    engine().text.speed = 0;
  }
  // The engine works on CP936 bytes, where a Chinese character is two bytes and an ASCII letter is
  // one. Cells, odd trailing bytes and log sizes are therefore counted in that encoding, not in
  // the UTF-8 of the literals.
  void Show(const std::string& utf8) { DisplayText(engine(), Utf8ToCp936(utf8)); }
  std::string Log() const {
    return Cp936ToUtf8(const_cast<TextFixture*>(this)->engine().log.current);
  }
};

// Here n counts copies, not bytes or cells; zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A 5-cell, 16-line window on the 640 × 480 screen.
const std::string kNarrow = "setwindow 21,16,5,16,26,26,0,2,0,1,1,#999999,0,0,639,479\n";

// One row of the layout table: the commands run first, then each entry of lines is shown in turn.
// When error is not empty, column, line and log are not compared, so rows that expect a fault just
// carry zeros and an empty log.
struct LayoutCase {
  const char* name;
  std::string commands;
  std::vector<std::string> lines;
  int column, line;
  std::string log;    // the page log afterwards
  std::string error;  // "CAPTION: MESSAGE", or empty
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, CursorLogAndFaults) {
  const LayoutCase& c = GetParam();
  TextFixture f;
  // Commands and text share one guarded block because the expected fault can come from either:
  // BrPastTheLastLine faults in its commands and shows no text at all.
  const CaughtError error = CatchScriptError([&] {
    f.Commands(c.commands);
    for (const std::string& line : c.lines) f.Show(line);
  });
  // After a fault only the caption and the message are compared, joined as "caption: message".
  if (!c.error.empty()) {
    EXPECT_TRUE(error.thrown);
    EXPECT_EQ(error.caption + ": " + error.message, c.error);
    return;
  }
  EXPECT_FALSE(error.thrown) << error;
  EXPECT_EQ(f.engine().text.column, c.column);
  EXPECT_EQ(f.engine().text.line, c.line);
  EXPECT_EQ(f.Log(), c.log);
}

const LayoutCase kLayoutCases[] = {
    {"AsciiPairIsOneCell", "", {"AB/"}, 1, 0, "AB", ""},
    {"MixedCells", "", {"中文AB/"}, 3, 0, "中文AB", ""},
    {"LineEndStartsANewLine", "", {"中文"}, 0, 1, "中文\n", ""},
    {"BlanksTakeNoCell", "", {"中 \t文/"}, 2, 0, "中文", ""},
    {"ExactlyFullLineWrapsOnce", "", {Repeat("一", 23)}, 0, 1, Repeat("一", 23), ""},
    {"LongLineWraps", "", {Repeat("一", 25) + "/"}, 2, 1, Repeat("一", 25), ""},
    {"OpeningBracketNeverEndsALine", kNarrow, {"一二三四「五/"}, 2, 1, "一二三四「五", ""},
    {"ClosingMarkTakesItsCharacterAlong", kNarrow, {"一二三四五。/"}, 2, 1, "一二三四五。", ""},
    {"KinsokuOff", kNarrow + "kinsoku off\n", {"一二三四五。/"}, 1, 1, "一二三四五。", ""},
    {"IndentAfterWrap", kNarrow + "indent 2\n", {"一二三四五六/"}, 3, 1, "一二三四五\\　　六", ""},
    {"SlashContinuesTheLine", "", {"一二/", "三/"}, 3, 0, "一二三", ""},
    {"SlashWithTextAfterIt", "", {"一/二"}, 0, 0, "", "错误: 表示文中，/的下面必须另起一行文字。"},
    {"BracesAssign", "", {"{%5,12, $3,你好}一/"}, 1, 0, "一", ""},
    {"BracesWithBadItem", "", {"{#1,2}"}, 0, 0, "", "错误: 表示文中的{}的指定错误。"},
    {"BracesUnclosed", "", {"{%1,2"}, 0, 0, "", "错误: 表示文中的{}的指定错误。"},
    {"UnderscoreDropsTheWait", "", {"一_@/"}, 1, 0, "一", ""},
    {"AsciiLetterSwallowsTheAt", "", {"一A@/"}, 2, 0, "一A@", ""},
    {"OddTrailingByteIsNotDrawn", "", {"一A"}, 1, 0, "一", ""},
    // A single-byte character before a double-byte one takes a cell of its own.
    {"LetterBeforeACharacter", "", {"我用了A计划。/"}, 7, 0, "我用了A计划。", ""},
    {"DigitBeforeACharacter", "", {"第2页。/"}, 4, 0, "第2页。", ""},
    {"PairBeforeACharacter", "", {"AB中文/"}, 3, 0, "AB中文", ""},
    {"OddRunBeforeACharacter", "", {"ABC中/"}, 3, 0, "ABC中", ""},
    {"LetterFirstOnTheLine", "", {"A中/"}, 2, 0, "A中", ""},
    {"TruncatedDoubleByte", "", {"一\xD6"}, 1, 0, "一", ""},
    {"TagsTakeNoCell", "", {"!s0!w0!d0#ff0000&3一!sd/"}, 1, 0, "一", ""},
    {"UnknownBangIsIgnored", "", {"!xy一/"}, 2, 0, "xy一", ""},
    {"ColourTableOutOfRange", "", {"&999一/"}, 1, 0, "一", ""},
    {"BadColourDigit",
     "",
     {"#12345g"},
     0,
     0,
     "",
     "语法错误: 色彩指定错误。请使用跟网页相同的格式（例：#75fe1b）指定色彩。"},
    {"WideRubyAdvancesTheCursor",
     "rubyon\n",
     {"(一/一二三四五六)二/"},
     4,
     0,
     "(一/一二三四五六)二",
     ""},
    {"NarrowRubyKeepsTheCursor", "rubyon\n", {"(一二/一)三/"}, 3, 0, "(一二/一)三", ""},
    {"RubyWithoutSlashIsText", "", {"(一)二/"}, 4, 0, "(一)二", ""},
    {"RubyWithoutCloseIsText", "", {"(一二/"}, 3, 0, "(一二", ""},
    {"VerticalColumnsRunDown", "tateyoko 1\n", {"一二三/"}, 3, 0, "一二三", ""},
    {"VerticalWrapsAtTheLineCount",
     "tateyoko 1\n",
     {Repeat("一", 17) + "/"},
     1,
     1,
     Repeat("一", 17),
     ""},
    {"LastLineOverflows",
     kNarrow + "locate 0,15\n",
     {"一二三四五"},
     0,
     0,
     "",
     "错误: 文字超出框线。"},
    {"BrPastTheLastLine", "locate 0,15\nbr\n", {}, 0, 0, "", "错误: 文字超出框线。"},
    {"CellOutsideTheWindow",
     "setwindow 21,16,30,16,26,26,0,2,0,1,1,#999999,0,0,300,479\n",
     {Repeat("一", 12)},
     0,
     0,
     "",
     "错误！: 文字超出窗口。"},
    {"TextModeOff",
     "textmode 0\n",
     {"一"},
     0,
     0,
     "",
     "错误！: textmode设定为非表示形式却显示了文字。"},
};

// The row's name becomes the test's name, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Text, Layout, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The direction can change only while the page is still empty. Here 一 already stands at column 0,
// so the command is merely remembered and 二 still goes beside it, to column 2; the request takes
// effect on the next page.
TEST(TextLayout, TateyokoMidPageWaitsForTheNextPage) {
  TextFixture f;
  f.Show("一/");
  f.Commands("tateyoko 1");
  EXPECT_FALSE(f.engine().text.verticalNow);
  f.Show("二/");
  EXPECT_EQ(f.engine().text.column, 2);
  NewPage(f.engine());
  f.Show("三/");
  EXPECT_TRUE(f.engine().text.verticalNow);
}

TEST(TextLayout, LongPageLogKeepsItsBeginning) {
  TextFixture f;
  f.Commands("setwindow 0,0,600,16,1,1,0,0,0,0,0,#999999,0,0,639,479");
  f.Show(Repeat("一", 2600));
  EXPECT_EQ(f.engine().text.line, 5);
  EXPECT_EQ(f.engine().log.current.size(), 5000u);
}

// Braces hold pairs of a target and a value, where % names a number variable and $ a string
// variable.
TEST(TextLayout, BracesSetVariables) {
  TextFixture f;
  f.Show("{%5,-12,$3,你好}");
  EXPECT_EQ(f.engine().vars.num[5], -12);
  EXPECT_EQ(Cp936ToUtf8(f.engine().vars.str[3]), "你好");
  // Blanks around targets and values are dropped, so $4 receives 甲 alone and %6 still parses.
  f.Show("{ $4,甲, %6,1 }");
  EXPECT_EQ(Cp936ToUtf8(f.engine().vars.str[4]), "甲");
  EXPECT_EQ(f.engine().vars.num[6], 1);
}

TEST(TextLayout, LinksRecordNumbersPositionsAndText) {
  TextFixture f;
  f.Commands("setwindow 21,16,5,16,26,26,0,2,0,1,1,#999999,0,0,639,479");
  f.Show("<一二>三<7四五>七<八>/");
  const auto& links = f.engine().text.links;
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].number, 1);
  EXPECT_EQ(Cp936ToUtf8(links[0].text), "一二");
  EXPECT_EQ(links[0].startX, 21);
  // End positions are inclusive: two cells of 26 pixels from 21 end at 72.
  EXPECT_EQ(links[0].endX, 21 + 2 * 26 - 1);
  EXPECT_EQ(links[1].number, 7);
  // 三 stands between the links in cell 2, so this one starts at cell 3, x = 99.
  EXPECT_EQ(links[1].startX, 21 + 3 * 26);
  EXPECT_EQ(links[1].startY, 16);
  // The link ended the line: its end is the line's right edge.
  EXPECT_EQ(links[1].endX, 5 * 26 + 21 - 1);
  // A plain link after a numbered one takes the same number.
  EXPECT_EQ(links[2].number, 7);
  EXPECT_EQ(links[2].startX, 21 + 26);
  EXPECT_EQ(links[2].startY, 16 + 28);
}

// The window is 200 cells wide, so the 150 one-cell links stay on one line. The list stops at 100
// entries, while column 150 shows that the later links still advanced the cursor.
TEST(TextLayout, MoreThanAHundredLinksAreDrawnButNotRecorded) {
  TextFixture f;
  f.Commands("setwindow 0,0,200,16,2,2,0,0,0,0,0,#999999,0,0,639,479");
  f.Show(Repeat("<一>", 150) + "/");
  EXPECT_EQ(f.engine().text.links.size(), 100u);
  EXPECT_EQ(f.engine().text.column, 150);
}

// Vertical text starts in the last of the 23 columns, at x = 21 + 22 × 26 = 593. The second
// character is one line pitch lower, at y = 44.
TEST(TextLayout, VerticalLinksStandInTheRightmostColumn) {
  TextFixture f;
  f.Commands("tateyoko 1");
  f.Show("一<二>/");
  ASSERT_EQ(f.engine().text.links.size(), 1u);
  EXPECT_EQ(f.engine().text.links[0].startX, 21 + 26 * 22);
  EXPECT_EQ(f.engine().text.links[0].startY, 16 + 28);
}

// With ruby on, the 12 pixels of line spacing lie above the characters instead of below them, so
// the first line starts at y = 28 and not at the window's 16.
TEST(TextLayout, RubyLeavesRoomAboveTheLine) {
  TextFixture f;
  f.Commands("setwindow 21,16,23,16,26,26,0,12,0,1,1,#999999,0,0,639,479\nrubyon");
  f.Show("<一>/");
  ASSERT_EQ(f.engine().text.links.size(), 1u);
  EXPECT_EQ(f.engine().text.links[0].startY, 16 + 12);
}

// Link numbering restarts with the page, so the first unnumbered link of each page is 1 again.
TEST(TextLayout, NewPageClearsLinksAndCursor) {
  TextFixture f;
  f.Show("<一>二/");
  NewPage(f.engine());
  EXPECT_TRUE(f.engine().text.links.empty());
  EXPECT_EQ(f.engine().text.column, 0);
  EXPECT_EQ(f.engine().text.nextLinkNumber, 1);
}

// The speed set by a tag outlasts its line. The value can be a literal or a number variable, read
// here from %4, and "d" selects -1, the same value that textspeeddefault stores.
TEST(TextLayout, SpeedTagsSetTheSpeed) {
  TextFixture f;
  f.Show("!s35/");
  EXPECT_EQ(f.engine().text.speed, 35);
  f.engine().vars.num[4] = 0;
  f.Show("!s%4/");
  EXPECT_EQ(f.engine().text.speed, 0);
  f.Show("!sd/");
  EXPECT_EQ(f.engine().text.speed, -1);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// The predicate is a plain function pointer, so the lambdas in the table cannot capture anything.
struct CommandCase {
  const char* name;
  std::string commands;
  bool (*holds)(const MessageWindow&);
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class WindowCommands : public testing::TestWithParam<CommandCase> {};

// A fault ends the test before the predicate runs, since the window would then be only partly set.
// A false predicate names the case but not the field that differed, so keep each one narrow.
TEST_P(WindowCommands, SetTheWindowState) {
  TextFixture f;
  const CaughtError error = CatchScriptError([&] { f.Commands(GetParam().commands); });
  ASSERT_FALSE(error.thrown) << error;
  EXPECT_TRUE(GetParam().holds(f.engine().text));
}

// Each row starts from the state ResetMessageWindow leaves. Several need a first command to make
// the second one visible: locate 1,0 leaves the page start so that tateyoko is only requested, and
// erasetextwindow 0 shows that textmode 1 keeps the window while textoff still hides it.
const CommandCase kCommandCases[] = {
    {"Setwindow", "setwindow 10,20,12,6,20,22,2,6,15,0,0,#112233,5,6,400,300",
     [](const MessageWindow& w) {
       // Spacing is stored as a pitch, font size plus gap: 20 + 2 = 22 across and 22 + 6 = 28
       // down.
       return w.textLeft == 10 && w.textTop == 20 && w.charsPerLine == 12 && w.lines == 6 &&
              w.fontWidth == 20 && w.fontHeight == 22 && w.pitchX == 22 && w.pitchY == 28 &&
              w.speed == 15 && !w.bold && !w.shadow && w.windowColour == 0x112233 && w.winX1 == 5 &&
              w.winY1 == 6 && w.winX2 == 400 && w.winY2 == 300;
     }},
    {"Setwindow2Colour", "setwindow2 #445566",
     [](const MessageWindow& w) { return w.windowColour == 0x445566 && w.visible; }},
    {"FontIsForTheNextPage", "font \"SimSun\"",
     [](const MessageWindow& w) { return w.fontSetting == "SimSun" && w.faceName != "SimSun"; }},
    {"SetfontToo", "setfont \"SimHei\"",
     [](const MessageWindow& w) { return w.fontSetting == "SimHei"; }},
    {"Locate", "locate 3,4", [](const MessageWindow& w) { return w.column == 3 && w.line == 4; }},
    {"Br", "locate 3,4\nbr", [](const MessageWindow& w) { return w.column == 0 && w.line == 5; }},
    {"Indent", "indent 3", [](const MessageWindow& w) { return w.indent == 3; }},
    {"TateyokoAtPageStart", "tateyoko 1",
     [](const MessageWindow& w) { return w.verticalRequested && w.verticalNow; }},
    {"TateyokoMidPage", "locate 1,0\ntateyoko 1",
     [](const MessageWindow& w) { return w.verticalRequested && !w.verticalNow; }},
    {"RubyonWithoutArguments", "rubyon",
     [](const MessageWindow& w) { return w.ruby.on && w.ruby.width == -1 && w.ruby.height == -1; }},
    {"RubyonWithFace", "rubyon 10,12,\"SimHei\"",
     [](const MessageWindow& w) {
       return w.ruby.on && w.ruby.width == 10 && w.ruby.height == 12 && w.ruby.face == "SimHei";
     }},
    {"Rubyoff", "rubyon\nrubyoff", [](const MessageWindow& w) { return !w.ruby.on; }},
    {"KinsokuOffOn", "kinsoku off", [](const MessageWindow& w) { return w.kinsokuOff; }},
    {"Shadedistance", "shadedistance 3,-2",
     [](const MessageWindow& w) {
       // Offsets may be negative, and a separate flag records that one was given, so no offset
       // value has to mean "none".
       return w.shadowOffset.set && w.shadowOffset.dx == 3 && w.shadowOffset.dy == -2;
     }},
    {"Textspeed", "textspeed 55", [](const MessageWindow& w) { return w.speed == 55; }},
    {"Textspeeddefault", "textspeeddefault", [](const MessageWindow& w) { return w.speed == -1; }},
    {"Mojitype", "mojitype 2", [](const MessageWindow& w) { return w.mojiType == 2; }},
    {"Linkcolor", "linkcolor #010203,#040506",
     [](const MessageWindow& w) {
       return w.settings.linkColours[0] == 0x010203 && w.settings.linkColours[1] == 0x040506;
     }},
    {"Setcolor", "setcolor 255,#abcdef",
     [](const MessageWindow& w) { return w.colourTable[255] == 0xabcdef; }},
    {"Texton", "texton", [](const MessageWindow& w) { return w.visible && w.drawInComposition; }},
    {"Textoff", "texton\nerasetextwindow 0\ntextoff",
     [](const MessageWindow& w) { return !w.visible && !w.drawInComposition; }},
    {"EraseModeZeroKeepsTheWindow", "texton\nerasetextwindow 0\ntextmode 1",
     [](const MessageWindow& w) { return w.visible && w.settings.eraseMode == 0; }},
    {"Texthide", "texthide", [](const MessageWindow& w) { return w.textHidden; }},
    {"Textshow", "texthide\ntextshow", [](const MessageWindow& w) { return !w.textHidden; }},
    {"Textmode", "textmode 0", [](const MessageWindow& w) { return w.textMode == 0; }},
    {"SpfontCopiesTheWindow", "spfont \"SimHei\"",
     [](const MessageWindow& w) {
       // Sizes left out of spfont come from the message window: width 26, and a line pitch of 26 +
       // 2 = 28.
       return w.spriteFont.set && w.spriteFont.face == "SimHei" && w.spriteFont.width == 26 &&
              w.spriteFont.pitchY == 28 && w.spriteFont.bold;
     }},
    {"SpfontSizes", "spfont \"SimHei\",20,22,1,3,0,1",
     [](const MessageWindow& w) {
       // The gaps 1 and 3 become pitches of 20 + 1 = 21 and 22 + 3 = 25; the last two arguments
       // are bold and shadow.
       return w.spriteFont.width == 20 && w.spriteFont.height == 22 && w.spriteFont.pitchX == 21 &&
              w.spriteFont.pitchY == 25 && !w.spriteFont.bold && w.spriteFont.shadow;
     }},
    {"SpfontClear", "spfont \"SimHei\"\nspfont clear",
     [](const MessageWindow& w) { return !w.spriteFont.set; }},
};

INSTANTIATE_TEST_SUITE_P(Text, WindowCommands, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// setwindow3 and textclear each add the current page to the log's list, which grows to one and
// then two entries. A plain setwindow with the same arguments empties that list.
TEST(TextLayout, TextclearAndSetwindow3CommitThePage) {
  TextFixture f;
  f.Show("甲");
  f.Commands("setwindow3 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479");
  ASSERT_EQ(f.engine().log.pages.size(), 1u);
  EXPECT_EQ(Cp936ToUtf8(f.engine().log.pages.back()), "甲\n");
  f.Show("乙");
  f.Commands("textclear");
  EXPECT_EQ(f.engine().log.pages.size(), 2u);
  EXPECT_EQ(f.engine().text.line, 0);
  f.Show("丙");
  f.Commands("setwindow 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479");
  EXPECT_TRUE(f.engine().log.pages.empty());
}

// The string goes through the same markup as a text line: the slash holds the cursor at column 2
// instead of starting a new line.
TEST(TextLayout, PuttextShowsTheString) {
  TextFixture f;
  f.Commands("puttext \"甲乙/\"");
  EXPECT_EQ(f.engine().text.column, 2);
}

// The settings compared below are moved off their defaults first, so that the reset has something
// to undo. The speed goes from 3 to 20 and the text colour from red to white.
TEST(TextLayout, ResetKeepsRubyAndRestoresTheRest) {
  TextFixture f;
  f.Commands("rubyon\nshadedistance 1,1\nindent 2\nsetcolor 1,#ffffff");
  f.Show("#ff0000甲/");
  f.Commands("textspeed 3");
  ResetMessageWindow(f.engine());
  const MessageWindow& w = f.engine().text;
  EXPECT_TRUE(w.ruby.on);
  EXPECT_FALSE(w.shadowOffset.set);
  EXPECT_EQ(w.indent, 0);
  EXPECT_EQ(w.speed, 20);
  EXPECT_EQ(w.column, 0);
  EXPECT_EQ(w.textColour, (std::array<int, 3>{255, 255, 255}));
}

}  // namespace
}  // namespace korv::test
