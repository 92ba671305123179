// Text in whole games over the headless backend: the faults of the message-window commands,
// the clickstr line rule, page commits, click skipping and the textgosub hand-over.
#include <string>

#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

class TextCommandErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

// Runs one row of kErrorCases as the body of a game and expects the run to stop with that row's
// message.
TEST_P(TextCommandErrorTest, ReportsCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script), "click\nclick\nclick\n");
  EXPECT_EQ(result.status, 1);
  // The text after the message ties down its end and demands a location after it, but the line
  // number is left open.
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\nat: 0.txt line:"),
            std::string::npos)
      << result.transcript;
}

// The first field becomes part of the test's name, so it must be unique and made of letters and
// digits. The messages are compared exactly, down to the closing punctuation. In the last row the
// window holds 5 × 2 = 10 cells and the text has 11 characters, so the eleventh overflows.
const ScriptErrorCase kErrorCases[] = {
    {"SetwindowNegativeCells", "setwindow 0,0,-1,16,26,26,0,2,0,1,1,#999999,0,0,639,479",
     "错误: setwindow的长宽文字数指定有错误。"},
    {"SetwindowNegativeLines", "setwindow3 0,0,5,-2,26,26,0,2,0,1,1,#999999,0,0,639,479",
     "错误: setwindow的长宽文字数指定有错误。"},
    {"KinsokuNeitherOnNorOff", "kinsoku maybe", "错误: 请用on或off指定kinsoku命令。"},
    {"SetcolorOutOfRange", "setcolor 256,#ffffff", "错误: setcolor的编号为0-255。"},
    {"SetcolorNegative", "setcolor -1,#ffffff", "错误: setcolor的编号为0-255。"},
    {"LinkcolorFirstWithoutHash", "linkcolor ffffff,#000000",
     "错误: linkcolor命令的第一自变量为连结部分的#颜色指定。"},
    {"LinkcolorSecondWithoutHash", "linkcolor #ffffff,000000",
     "错误: linkcolor命令的第二自变量为光标移到连结上面时的#颜色指定"},
    {"LayerWithoutMessages", "layermessage 3,\"hello\"", "错误: 此Layer没有讯息参数。"},
    {"IspageNeedsNumber", "ispage $1", "语法错误: ispage的自变量为数字变量。"},
    {"IsfullNeedsNumber", "isfull $1", "语法错误: isfull的自变量为数字变量。"},
    {"GetnextlineFirst", "getnextline $1,%2", "语法错误: getnextline的第一、二自变量为数字变量。"},
    {"GetnextlineSecond", "getnextline %1,$2", "语法错误: getnextline的第一、二自变量为数字变量。"},
    {"CheckpageNeedsNumber", "checkpage $1,1", "语法错误: checkpage的第一自变量为数字变量。"},
    {"GettextNeedsString", "gettext %1", "语法错误: gettext的自变量为文字变量。"},
    {"GettagBadArgument", "gettag 5", "错误: gettag指定有错误。"},
    {"SpfontBadName", "spfont courier", "错误: spfont的自变量是文字如：clear。"},
    {"TextgosubOverflow", "textgosub *t\n*t\n@", "堆栈错误: 因为处理textgosub的原因出现堆栈溢出。"},
    {"TextModeOff", "textmode 0\n甲", "错误！: textmode设定为非表示形式却显示了文字。"},
    {"SlashNotLast", "甲/乙", "错误: 表示文中，/的下面必须另起一行文字。"},
    {"PageOverflow",
     "setwindow 21,16,5,2,26,26,0,2,0,1,1,#999999,0,0,639,479\n甲乙丙丁戊己庚辛壬癸子",
     "错误: 文字超出框线。"},
};

INSTANTIATE_TEST_SUITE_P(Faults, TextCommandErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The records of one kind, joined with "|".
std::string Records(const std::string& transcript, const std::string& kind) {
  // Each match is followed by "|", the last one too: two pages give "甲乙|丁|", and an empty result
  // means there was no such record.
  std::string out;
  std::size_t start = 0;
  const std::string prefix = kind + ": ";
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    // A last line without a line break still counts; start then moves past the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) out += line.substr(prefix.size()) + "|";
    start = end + 1;
  }
  return out;
}

// Each command in define must bring its own line break, because game follows directly. The body
// needs none, as one is added before the closing end.
std::string Game(const std::string& define, const std::string& body) {
  return "*define\n" + define + "game\n*start\n" + body + "\nend\n";
}

TEST(TextGame, ClickstrWaitsAboveTheLastLinesAndEndsThePageInThem) {
  const GameResult result =
      RunScript(Game("clickstr \"。\",2\n", "locate 0,13\n甲。乙。。丙\nlocate 0,14\n丁。戊"),
                "click\nclick\nclick\n");
  // Two click waits on line 13 (the pair waits once), the page ends at line 14's 。.
  EXPECT_EQ(Records(result.transcript, "page"), "甲。乙。。丙\\n丁。|");
  EXPECT_NE(result.transcript.find("\nend"), std::string::npos) << result.transcript;
}

TEST(TextGame, ClickCharacterInTheLastCellEndsThePage) {
  const GameResult result = RunScript(
      Game("clickstr \"。\",1\n",
           "setwindow 21,16,5,2,26,26,0,2,0,1,1,#999999,0,0,639,479\nlocate 0,1\n一二三四。\n五"),
      "click\n");
  // 一二三四。 fills the five cells of the window's second and last line. The page has to end at 。, or
  // 五 would run over the frame and the status would not be 0.
  EXPECT_EQ(Records(result.transcript, "page"), "一二三四。|");
  EXPECT_EQ(result.status, 0) << result.transcript;
}

TEST(TextGame, PageWaitCommitsAndCutsTheLine) {
  const GameResult result = RunScript(Game("", "甲@乙\\丙\n丁\\"), "click\nclick\nclick\n");
  // 丙 stands after the page wait and is cut, so it is in neither page, while the text record still
  // shows the whole source line. The @ is a wait and not part of the page.
  EXPECT_EQ(Records(result.transcript, "page"), "甲乙|丁|");
  EXPECT_EQ(Records(result.transcript, "text"), "甲@乙\\丙|丁\\|");
}

TEST(TextGame, GettextAndGetnextline) {
  const GameResult result = RunScript(
      Game("", "甲乙\n丙/\ngettext $1\ngetnextline %1,%2\ntextclear\ngettext $2\ncheckpage %3,1"));
  EXPECT_EQ(result.str[1], "甲乙丙");
  EXPECT_EQ(result.num[1], 21);
  // The expected y is 72, two line steps of 28 below a top of 16, because two lines have been
  // written.
  EXPECT_EQ(result.num[2], 2 * 28 + 16);
  EXPECT_EQ(result.str[2], "");
  // The script has no page wait, yet after textclear checkpage must find a first page.
  EXPECT_EQ(result.num[3], 1);
}

TEST(TextGame, ClickDuringDisplaySkipsTheWaitsOfThePage) {
  const std::string body = "一二三四五六七八@九@十\\";
  // The body has three waits but the input only two clicks. The first click falls while the text
  // is still being displayed and has to answer for both @ waits, leaving the second for the page
  // wait.
  const GameResult skipping = RunScript(Game("clickskippage\n", body), "sleep 100\nclick\nclick\n");
  EXPECT_EQ(skipping.status, 0) << skipping.transcript;
  EXPECT_NE(skipping.transcript.find("\nend"), std::string::npos) << skipping.transcript;
  const GameResult waiting = RunScript(Game("", body), "sleep 100\nclick\nclick\n");
  // Without clickskippage the same two clicks cannot serve three waits, so the input runs out.
  EXPECT_NE(waiting.transcript.find("input exhausted"), std::string::npos) << waiting.transcript;
}

TEST(TextGame, TextgosubReadsTheRestAfterAClickCharacterAgain) {
  const GameResult result = RunScript(Game(
      "clickstr \"。\",0\n", "textgosub *t\n甲。乙\nend\n*t\nadd %1,1\nispage %2\ntexec\nreturn"));
  // The line is handed to the subroutine at 。, and after its return the rest, 乙, is read as a line
  // of its own. That gives two text records but only one call, counted in %1.
  EXPECT_EQ(Records(result.transcript, "text"), "甲。乙|乙|");
  EXPECT_EQ(result.num[1], 1);
  EXPECT_EQ(result.num[2], 0);
}

TEST(TextGame, TextgosubPageWaitReportsAPage) {
  // No clicks are supplied, since the subroutine takes the place of the wait. ispage gives 1 here
  // and 0 after a click character, and the page is committed all the same.
  const GameResult result =
      RunScript(Game("", "textgosub *t\n甲\\\nend\n*t\nispage %2\ntexec\nreturn"));
  EXPECT_EQ(result.num[2], 1);
  EXPECT_EQ(Records(result.transcript, "page"), "甲|");
}

TEST(TextGame, GettagTakesTheFieldsAndSkipsTheTag) {
  const GameResult result =
      RunScript(Game("", "pretextgosub *p\n[安娜/12]你好\nend\n*p\ngettag $1,%1,$2\nreturn"));
  EXPECT_EQ(result.str[1], "安娜");
  EXPECT_EQ(result.num[1], 12);
  // The tag has two fields for three variables, so the last variable is left empty.
  EXPECT_EQ(result.str[2], "");
  EXPECT_EQ(Records(result.transcript, "text"), "你好|");
}

TEST(TextGame, BadInputNeverCrashes) {
  const std::string body =
      "font \"没有这个字体\"\n"
      "&300甲&-1乙\n"
      "(甲乙\n"
      "(甲/乙\n";
  const GameResult result = RunScript(Game("", body));
  // With "(" and "甲" in cells of their own, the unclosed ruby's "/" has text after it.
  EXPECT_EQ(result.status, 1) << result.transcript;
  // The error must directly follow the text record of the fourth line. This shows that the unknown
  // font, the odd & numbers and the ruby without a slash did not stop the run before it.
  EXPECT_NE(
      result.transcript.find("text: (甲/乙\nerror: 错误: 表示文中，/的下面必须另起一行文字。"),
      std::string::npos)
      << result.transcript;
}

}  // namespace
}  // namespace korv::test
