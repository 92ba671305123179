// Button waits run end to end over the headless backend: every kind of button driven by
// `move`, `click` and `key` lines, the hover display in the pictures each move leads to, the
// return codes with the settings that enable them, and a reset or a close inside a wait.
#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "graphics/picture_fixtures.h"
#include "host/host.h"
#include "support/game_run.h"
#include "text/wait_run.h"

namespace korv::test {
namespace {

using Rgb = std::array<int, 3>;
// Colours are held as red, green, blue.
constexpr Rgb kGrey{40, 40, 40}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// A picture of one colour (red, green, blue) per column range.
Surface Columns(int width, int height, const std::vector<std::pair<int, Rgb>>& bands) {
  // Each band gives the column where it ends, not included, and its colour. Bands must be listed
  // from left to right and there must be at least one. With {50, red} and {100, green}, column 49
  // is red and column 50 green.
  Surface s = MakeBlankSurface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Columns past the last band's end take its colour.
      Rgb c = bands.back().second;
      for (const auto& [end, colour] : bands)
        if (x < end) {
          c = colour;
          break;
        }
      // A pixel is three bytes with blue first, the reverse of the order in Rgb.
      std::uint8_t* p = s.RowFromTop(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(c[2]);
      p[1] = static_cast<std::uint8_t>(c[1]);
      p[2] = static_cast<std::uint8_t>(c[0]);
    }
  return s;
}

// A 320 x 240 game with a grey background, the button picture (left half red, right half
// green) and a two-cell sprite picture (blue, then red).
void WritePictures(const GameFolder& folder) {
  folder.WriteBytes("bg.bmp", BmpBytes(Columns(320, 240, {{320, kGrey}})));
  folder.WriteBytes("pic.bmp", BmpBytes(Columns(100, 50, {{50, kRed}, {100, kGreen}})));
  folder.WriteBytes("cells.bmp", BmpBytes(Columns(60, 20, {{30, kBlue}, {60, kRed}})));
}

// Wraps a test's lines into a whole script: the mode line, a definition block with the given
// settings, then the start label with the background already shown, so that places without a
// button or sprite read as grey. The body's commands run after that, and end closes the run.
std::string Game(const std::string& define, const std::string& body) {
  return ";mode320\n*define\n" + define + "\ngame\n*start\nbg \"bg.bmp\",1\n" + body + "\nend\n";
}

// Button 2 covers x 70 to 119 and button 9 covers x 100 to 139 at y 30 to 49, so (110, 40) lies in
// both. Button 9's source starts at the picture's left edge, which makes it red where button 2 is
// green. The sprite button gives sprite 5 the id 3. btnwait2 leaves the table in place, so four
// waits can share one definition.
TEST(ButtonWait, AreaAndSpriteButtonsHoverAndReturnTheirIds) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("", R"(lsp 5,":c/2,0,3;cells.bmp",200,100
print 1
btndef "pic.bmp"
btn 1,10,10,50,50,0,0
btn 2,70,10,50,50,50,0
btn 9,100,30,40,20,0,0
spbtn 5,3
btnwait2 %1
btnwait2 %2
btnwait2 %3
btnwait2 %4)"));
  // The pointer goes to button 1, across button 2 to the overlap with button 9, to the sprite, and
  // at last to an empty place. There is one click for each of the four waits.
  const WaitRun run = RunWithInjections(folder, R"(move 20 20
click
move 80 20
move 110 40
click
move 205 105
click
move 300 200
click
)");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], 1);
  EXPECT_EQ(run.num[2], 9);  // of two overlapping buttons the later one wins
  EXPECT_EQ(run.num[3], 3);
  EXPECT_EQ(run.num[4], 0);
  EXPECT_EQ(RecordsOf(run.transcript, "button: "),
            (std::vector<std::string>{"button: 1", "button: 9", "button: 3", "button: 0"}));
  // One picture as each wait begins and one after each pointer move (the posted one too).
  ASSERT_EQ(run.pictures.size(), 13u);
  // Pictures 0 to 2 belong to the first wait, 3 to 6 to the second, 7 to 9 to the third and 10 to
  // 12 to the fourth. Each wait starts with its opening picture and the one for the posted move;
  // the script's own moves follow.
  EXPECT_EQ(run.pictures[0].At(20, 20), kGrey);
  EXPECT_EQ(run.pictures[2].At(20, 20), kRed);   // button 1 shows its part of the picture
  EXPECT_EQ(run.pictures[5].At(20, 20), kGrey);  // left again
  EXPECT_EQ(run.pictures[5].At(80, 20), kGreen);
  // Moving on to button 9 puts the background back where button 2 was lit, outside the overlap.
  EXPECT_EQ(run.pictures[6].At(80, 20), kGrey);
  EXPECT_EQ(run.pictures[6].At(110, 40), kRed);
  EXPECT_EQ(run.pictures[8].At(205, 105), kBlue);  // the sprite in cell 0
  EXPECT_EQ(run.pictures[9].At(205, 105), kRed);   // cell 1 while hovered
  // The next wait starts with the sprite in cell 0 again, although the last one ended with it
  // hovered.
  EXPECT_EQ(run.pictures[10].At(205, 105), kBlue);
  EXPECT_EQ(run.pictures[12].At(205, 105), kBlue);
}

TEST(ButtonWait, AnAreaButtonShowsOnlyThePartOfItsSourceInsideThePicture) {
  GameFolder folder;
  WritePictures(folder);
  // The picture is 100 × 50: button 1's source runs 20 pixels past its right edge, button 2's
  // lies wholly outside it.
  folder.WriteText("0.txt", Game("", R"(btndef "pic.bmp"
btn 1,10,10,40,20,80,0
btn 2,70,10,40,20,-500,900
btnwait2 %1
btnwait2 %2)"));
  const WaitRun run = RunWithInjections(folder, "move 15 15\nclick\nmove 75 15\nclick\n");
  // What is drawn doesn't decide what is hit: button 2 returns its id though no part of its source
  // lies in the picture.
  EXPECT_EQ(run.num[1], 1);
  EXPECT_EQ(run.num[2], 2);
  // Three pictures a wait: the opening, the posted move and the scripted move. Places 2 and 5 are
  // therefore the hovered ones.
  ASSERT_EQ(run.pictures.size(), 6u);
  EXPECT_EQ(run.pictures[2].At(15, 15), kGreen);  // source column 85 is green
  EXPECT_EQ(run.pictures[2].At(45, 15), kGrey);   // column 115 is outside: nothing drawn
  EXPECT_EQ(run.pictures[5].At(75, 15), kGrey);
}

// One row of the table below: the settings and commands before a button wait, the input given to
// it, and the code expected in %1.
struct CodeCase {
  const char* name;
  const char* define;  // definition-block settings
  const char* setup;   // commands before the wait
  const char* input;
  std::int32_t result;
};
// Makes the test library print a failing row by its name. It is found through the type's
// namespace, so it has to stay beside CodeCase.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class ButtonCodes : public testing::TestWithParam<CodeCase> {};

// Buttons 1 at (10, 10) and 2 at (70, 10), 50 × 50 each.
TEST_P(ButtonCodes, TheWaitStoresTheCodeItsSettingsGive) {
  const CodeCase& c = GetParam();
  GameFolder folder;
  WritePictures(folder);
  // The setup comes after the buttons are defined, so that commands such as maskbtn, delbtn and
  // btncancel have something to act on.
  folder.WriteText("0.txt", Game(c.define, std::string("btndef \"pic.bmp\"\nbtn 1,10,10,50,50,0,0\n"
                                                       "btn 2,70,10,50,50,50,0\n") +
                                               c.setup + "\nbtnwait2 %1\ngetbtntimer %2"));
  const WaitRun run = RunWithInjections(folder, c.input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], c.result);
  // The newline closes the number; without it a search for -1 would also accept -10.
  EXPECT_NE(run.transcript.find("button: " + std::to_string(c.result) + "\n"), std::string::npos)
      << run.transcript;
}

// Where a setting is off, the input ends with a right click: -1 shows that the wheel or key before
// it didn't end the wait. Function keys give -20 minus their number, so F5 is -25 and F12 is -32.
// A timeout is -2, but -5 under usewheel, where -2 means wheel up. HoverRange passes over button
// 1, outside 2 to 5, and ends on button 2 without a click. Down from an empty place starts at the
// first button and passes over masked ones. The row names become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, ButtonCodes,
    testing::Values(
        CodeCase{"RightClick", "", "", "rclick\n", -1},
        CodeCase{"ClickOnNothing", "", "", "move 300 200\nclick\n", 0},
        CodeCase{"ClickOnAButton", "", "", "move 75 15\nclick\n", 2},
        CodeCase{"WheelOffIsNothing", "", "", "wheel 1\nrclick\n", -1},
        CodeCase{"WheelUp", "usewheel", "", "wheel 1\n", -2},
        CodeCase{"WheelDown", "usewheel", "", "wheel -1\n", -3},
        CodeCase{"Timeout", "", "btntime 3000", "sleep 4000\nclick\n", -2},
        CodeCase{"TimeoutWithWheel", "usewheel", "btntimer 3000", "sleep 4000\nclick\n", -5},
        CodeCase{"AreaAbove", "", "btnarea 100", "move 300 50\n", -4},
        CodeCase{"AreaBelow", "", "btnarea -100", "move 300 150\nmove 300 101\n", -4},
        CodeCase{"HoverRange", "", "getmouseover 2,5", "move 20 20\nmove 80 20\n", 2},
        CodeCase{"MaskedIsDead", "", "maskbtn 1", "move 20 20\nclick\n", 0},
        CodeCase{"DeletedIsDead", "", "delbtn 1", "move 20 20\nclick\n", 0},
        CodeCase{"CancelledIsGone", "", "btncancel 1", "move 80 20\nclick\n", 0},
        CodeCase{"CancelBeyondTheTableIsIgnored", "", "btncancel 3", "move 80 20\nclick\n", 2},
        CodeCase{"ButtonDown", "", "btndown 1", "move 20 20\nclick\n", 1},
        CodeCase{"FunctionKey", "", "getfunction", "key F5\n", -25},
        CodeCase{"FunctionKeyOff", "", "", "key F5\nrclick\n", -1},
        CodeCase{"F12", "", "getfunction", "key F12\n", -32},
        CodeCase{"PageUp", "", "getpage", "key Page_Up\n", -12},
        CodeCase{"PageDown", "", "getpage", "key Page_Down\n", -13},
        CodeCase{"PageUpAlone", "", "getpageup", "key Page_Down\nkey Page_Up\n", -12},
        CodeCase{"Insert", "", "getinsert", "key Insert\n", -50},
        CodeCase{"Z", "", "getzxc", "key z\n", -51}, CodeCase{"X", "", "getzxc", "key x\n", -52},
        CodeCase{"C", "", "getzxc", "key c\n", -53},
        CodeCase{"Enter", "", "getenter", "key Return\n", -19},
        CodeCase{"EnterIsAClickOtherwise", "", "", "move 20 20\nkey Return\n", 1},
        CodeCase{"Tab", "", "gettab", "key Tab\n", -20},
        CodeCase{"Up", "", "getcursor", "key Up\n", -40},
        CodeCase{"Right", "", "getcursor", "key Right\n", -41},
        CodeCase{"Down", "", "getcursor", "key Down\n", -42},
        CodeCase{"Left", "", "getcursor", "key Left\n", -43},
        CodeCase{"Escape", "useescspc", "", "key Escape\n", -10},
        CodeCase{"EscapeOff", "", "", "key Escape\nrclick\n", -1},
        CodeCase{"Space", "useescspc", "", "move 20 20\nkey space\n", -11},
        CodeCase{"SpaceClicksWithSpclclk", "useescspc", "spclclk", "move 20 20\nkey space\n", 1},
        CodeCase{"SpaceClicksWithoutUseescspc", "", "", "move 20 20\nkey space\n", 1},
        CodeCase{"EscapeMovesThePointerOverAButton", "useescspc", "escoutcursor 80,20",
                 "move 20 20\nkey Escape\nclick\n", 2},
        CodeCase{"DownStepsToTheNextButton", "", "", "move 20 20\nkey Down\nclick\n", 2},
        CodeCase{"UpWrapsToTheLastButton", "", "", "move 300 200\nkey Up\nclick\n", 2},
        CodeCase{"DownSkipsADeletedButton", "", "delbtn 2", "move 20 20\nkey Down\nclick\n", 1},
        CodeCase{"DownSkipsAMaskedButton", "", "maskbtn 1", "move 300 200\nkey Down\nclick\n", 2},
        CodeCase{"SkipChanged", "", "getskipoff", "key n\n", -60}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// The first wait runs out at 3000 ms within the sleep of 4000, and the elapsed time is the limit
// itself. The second ends by F1 half a second later, and getbtntimer must still give 3000, not
// 500.
TEST(ButtonWait, TheTimeoutAndAClickSetTheElapsedTimeAndKeysLeaveIt) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("",
                                 "btndef \"\"\nbtntime 3000\nbtnwait2 %1\ngetbtntimer %2\n"
                                 "btntime -1\ngetfunction\nbtnwait2 %3\ngetbtntimer %4"));
  const WaitRun run = RunWithInjections(folder, "sleep 4000\nsleep 500\nkey F1\n");
  EXPECT_EQ(run.num[1], -2);
  EXPECT_EQ(run.num[2], 3000);
  EXPECT_EQ(run.num[3], -21);
  EXPECT_EQ(run.num[4], 3000);
}

// Both rows set a limit of 200 ms while a voice of one second plays on channel 0. btntime ends the
// wait near 200 ms; btntime2 holds it until the voice is over. resettimer stands just before the
// wait, so that gettimer measures the wait alone.
TEST(ButtonWait, Btntime2WaitsForTheVoiceAsWell) {
  struct Case {
    const char* timeout;
    int atLeast, below;  // the wait's length in ms
  };
  for (const Case& c : {Case{"btntime 200", 200, 400}, Case{"btntime2 200", 1000, 1300}}) {
    GameFolder folder;
    WritePictures(folder);
    folder.WriteBytes("voice.wav", MakeLevelWav(1000, 1000));
    folder.WriteText("0.txt",
                     Game("", std::string("btndef \"\"\ndwave 0,\"voice.wav\"\n") + c.timeout +
                                  "\nresettimer\nbtnwait2 %1\ngettimer %2\n"
                                  "getbtntimer %3"));
    const WaitRun run = RunWithInjections(folder, "sleep 3000\nclick\n");
    EXPECT_EQ(run.num[1], -2) << c.timeout;
    EXPECT_GE(run.num[2], c.atLeast) << c.timeout;
    EXPECT_LT(run.num[2], c.below) << c.timeout;
    // getbtntimer gives the limit in both cases, even when the wait really took a second.
    EXPECT_EQ(run.num[3], 200) << c.timeout;
  }
}

TEST(ButtonWait, TextButtonsAreHitOverTheirLinksWhileEnabled) {
  GameFolder folder;
  WritePictures(folder);
  // Links are numbered in the order they appear. The third wait runs with text buttons off while
  // the pointer still rests on link 2, so its click must return 0. Number 5 names no link.
  folder.WriteText("0.txt", Game("", R"(btndef ""
<甲乙>丙<丁戊>
textbtnwait %1
gettextbtnstr $1,2
gettextbtnstr $2,5
erasetextbtn
textbtnwait %2
textbtnoff
btnwait2 %3)"));
  // The window's text starts at (21, 16), cells 26 × 28: link 1 covers x 21 … 72.
  const WaitRun run = RunWithInjections(folder, "move 30 20\nclick\nmove 110 20\nclick\nclick\n");
  EXPECT_EQ(run.status, 0);
  // The first click is at x 30, in link 1. The plain character fills x 73 to 98, so link 2 starts
  // at 99 and the second click at x 110 falls on it.
  EXPECT_EQ(run.num[1], 1);
  EXPECT_EQ(run.num[2], 2);
  EXPECT_EQ(run.num[3], 0);
  // The same script and input run once more to read the string variables: the text of link 2, and
  // an empty string for the link that doesn't exist.
  const GameResult check = RunGameIn(folder, "move 30 20\nclick\nmove 110 20\nclick\nclick\n");
  EXPECT_EQ(check.str[1], "丁戊");
  EXPECT_EQ(check.str[2], "");
}

// The two scripts differ in one definition setting. By default the button wait removes the text
// window and its link with it, so the click finds nothing; with btnnowindowerase the window stays
// and the link is hit.
TEST(ButtonWait, TextButtonsAreGoneWhileTheWaitTakesTheWindowAway) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("", "btndef \"\"\n<甲乙>\nbtnwait2 %1"));
  const WaitRun hidden = RunWithInjections(folder, "move 30 20\nclick\n");
  EXPECT_EQ(hidden.num[1], 0);
  folder.WriteText("0.txt", Game("btnnowindowerase", "btndef \"\"\n<甲乙>\nbtnwait2 %1"));
  const WaitRun kept = RunWithInjections(folder, "move 30 20\nclick\n");
  EXPECT_EQ(kept.num[1], 1);
}

// Pixels of exactly that colour in the rectangle.
int CountColour(const HeldPicture& p, int left, int top, int right, int bottom, Rgb colour) {
  // The right and bottom edges aren't included. Each comparison adds 0 or 1, and the match must be
  // exact, so blended pixels at the edge of a glyph aren't counted.
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += p.At(x, y) == colour;
  return count;
}

TEST(ButtonWait, ErasetextbtnRedrawsTheClickedLinkOnlyWhileItsPageIsShown) {
  constexpr Rgb kNormal{0xFF, 0xFF, 0x00}, kLit{0x88, 0xFF, 0xFF};
  // The two expectations are yes or no, not pixel counts: how many pixels a glyph fills depends on
  // the font.
  struct Case {
    const char* between;  // what comes between the button wait and the click wait
    int lit, normal;      // whether the link shows in that colour at the click wait
  };
  // The wait ends with the link lit; erasetextbtn draws it plainly, but not on a new page.
  for (const Case& c :
       {Case{"", 1, 0}, Case{"erasetextbtn\n", 0, 1}, Case{"\\\nerasetextbtn\n", 0, 0}}) {
    GameFolder folder;
    WritePictures(folder);
    folder.WriteText("0.txt", GameWithStart(std::string("btndef \"\"\n<甲乙>\ntextbtnwait %1\n") +
                                            c.between + "click"));
    // The third click serves the row with a page break, where the page wait takes one between the
    // button wait and the final click wait. The other rows need two.
    const WaitRun run = RunWithInjections(folder, "move 30 20\nclick\nclick\nclick\n");
    // The colours mean something only if the link was really clicked, so the test stops here
    // otherwise.
    ASSERT_EQ(run.num[1], 1) << c.between;
    const HeldPicture& last = run.pictures.back();
    // The rectangle is the link's two cells, x 21 to 72 and y 16 to 43. On a new page both colours
    // must be missing: redrawing the old link there would put its text over the cleared page.
    EXPECT_EQ(CountColour(last, 21, 16, 73, 44, kLit) > 0, c.lit != 0) << c.between;
    EXPECT_EQ(CountColour(last, 21, 16, 73, 44, kNormal) > 0, c.normal != 0) << c.between;
  }
}

TEST(ButtonWait, VerticalTextButtonsAreHitDownTheirColumn) {
  GameFolder folder;
  WritePictures(folder);
  // Vertical text: the first column is the rightmost, x 21 + 26 × 22 = 593 … 618 of a
  // 640 × 480 screen; <乙丙> covers rows 1 and 2 (y 44 … 99).
  folder.WriteText("0.txt",
                   "*define\ngame\n*start\ntateyoko 1\nbtndef \"\"\n甲<乙丙>\n"
                   "textbtnwait %1\ntextbtnwait %2\nend\n");
  // y 90 is in the link's second row. y 110 is below its last pixel row at 99 but in the same
  // column, so the second wait returns 0.
  const WaitRun run = RunWithInjections(folder, "move 600 90\nclick\nmove 600 110\nclick\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], 1);
  EXPECT_EQ(run.num[2], 0);
}

// The right click returns -1 and leaves the table as it was, so the second wait can still hit
// button 1. Its positive result empties the table, and the third click, with the pointer still at
// (20, 20), finds nothing. btnwait2 in the other tests keeps its buttons.
TEST(ButtonWait, BtnwaitEmptiesTheTableAfterAPositiveResultOnly) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("", R"(btndef "pic.bmp"
btn 1,10,10,50,50,0,0
btnwait %1
btnwait %2
btnwait %3)"));
  const WaitRun run = RunWithInjections(folder, "rclick\nmove 20 20\nclick\nclick\n");
  EXPECT_EQ(run.num[1], -1);
  EXPECT_EQ(run.num[2], 1);
  EXPECT_EQ(run.num[3], 0);  // the table is gone
}

// Button 7 covers the same area as the button 1 defined after it, so a result of 1 shows which
// table is in use. The empty btndef drops the picture as well, and the new button still works
// without one.
TEST(ButtonWait, BtndefClearKeepsThePictureAndAQuotedClearIsAFile) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("", R"(btndef "pic.bmp"
btn 7,10,10,50,50,0,0
btndef clear
btn 1,10,10,50,50,0,0
btnwait2 %1
btndef ""
btn 1,10,10,50,50,0,0
btnwait2 %2
btndef "clear")"));
  const WaitRun run =
      RunWithInjections(folder, "move 20 20\nclick\nmove 300 200\nmove 20 20\nclick\n");
  // The last btndef looks for a file that isn't there, which ends the run with an error status.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.num[1], 1);  // button 7 went with the table
  EXPECT_EQ(run.num[2], 1);
  // Three pictures for the first wait and four for the second, which has one more scripted move.
  // Places 2 and 6 are those with the pointer on the button.
  ASSERT_EQ(run.pictures.size(), 7u);
  EXPECT_EQ(run.pictures[2].At(20, 20), kRed);   // the picture stayed
  EXPECT_EQ(run.pictures[6].At(20, 20), kGrey);  // no picture: nothing to show
  // The quoted word is a picture's file name.
  EXPECT_NE(run.transcript.find("error: 读取错误: 无法开启档案clear。"), std::string::npos);
}

// The sprite is 10 pixels wide, as the right half of the picture serves as its mask. Placed at x
// 100, it is opaque from 100 to 104 and clear from 105 to 109, so x 102 hits and x 107 misses. The
// button stays in the table when csp empties its sprite, and must then not be hit.
TEST(ButtonWait, ASpriteButtonOnAnAlphaSpriteIsHitOnlyOnItsOpaquePixels) {
  GameFolder folder;
  WritePictures(folder);
  // Colour half red; mask half black (opaque) on the left, white (clear) on the right.
  folder.WriteBytes(
      "alpha.bmp", BmpBytes(Columns(20, 10, {{10, kRed}, {15, {0, 0, 0}}, {20, {255, 255, 255}}})));
  folder.WriteText("0.txt", Game("", R"(lsp 5,":a;alpha.bmp",100,100
print 1
transbtn
spbtn 5,7
btnwait2 %1
btnwait2 %2
csp 5
btnwait2 %3)"));
  const WaitRun run =
      RunWithInjections(folder, "move 102 105\nclick\nmove 107 105\nclick\nmove 102 105\nclick\n");
  EXPECT_EQ(run.num[1], 7);
  EXPECT_EQ(run.num[2], 0);
  EXPECT_EQ(run.num[3], 0);  // an emptied slot is not hit
}

// The counter in %300 outlives the reset. The first pass counts 1 and waits; after the reset the
// second counts 2 and jumps past the wait, without which the run would wait again with no event
// left to end it.
TEST(ButtonWait, AResetDuringAButtonWaitEndsItWithZeroAndRestarts) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("",
                                 "add %300,1\nif %300 == 2 goto *again\nbtndef \"\"\n"
                                 "btnwait2 %1\nmov %2,99\n*again"));
  const WaitRun run =
      RunWithInjections(folder, "key Return\n", {{.atWait = 1, .event = MenuEvent(menu::kReset)}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[300], 2);
  EXPECT_EQ(run.num[2], 0);
  // The wait that was broken off is still recorded, with the result 0.
  EXPECT_EQ(RecordsOf(run.transcript, "button: "), std::vector<std::string>{"button: 0"});
}

// The close is delivered during the button wait, and the run must end there without going on to
// the mov.
TEST(ButtonWait, ClosingTheWindowDuringAButtonWaitEndsTheRun) {
  GameFolder folder;
  WritePictures(folder);
  folder.WriteText("0.txt", Game("", "btndef \"\"\nbtnwait2 %1\nmov %2,99"));
  const WaitRun run = RunWithInjections(
      folder, "key Return\n", {{.atWait = 1, .event = WindowEvent{.type = EventType::kClose}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[2], 0);
  // Unlike a reset, a close leaves no button record. This also shows that Return wasn't taken as a
  // click by the button wait; the transcript has the closing question instead.
  EXPECT_EQ(run.transcript.find("button:"), std::string::npos);
  EXPECT_NE(run.transcript.find("mesbox: 结束确认"), std::string::npos);
}

}  // namespace
}  // namespace korv::test
