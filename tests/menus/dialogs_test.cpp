// The dialogs' checks and their wrong-variable faults, over the headless backend.
#include "menus/dialogs.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "platform/codepage.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// Two groups of checks share this code. The parser tests call ParseInputNumber and AllFullWidth
// directly on text converted to code page 936, while the dialog tests run a small script with a
// list of player inputs and then read the run's transcript, exit status and number variables. The
// inputs are consumed in order, so each list has to match the waits and dialogs the script
// reaches.
struct NumberCase {
  const char* typed;  // UTF-8
  std::optional<std::int32_t> number;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class InputNumberTest : public testing::TestWithParam<NumberCase> {};

// A refused text gives nullopt, not 0, so "-" and "" stay distinct from "0" and "-0". Full-width
// "１２" is refused because in code page 936 its digits are two-byte characters, not ASCII digits.
TEST_P(InputNumberTest, AcceptsAMinusAndOneToTenDigitsWithin32Bits) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(ParseInputNumber(Utf8ToCp936(c.typed)), c.number);
}

// The limits are tested on both sides: 2147483647 and -2147483648 pass, one step further fails.
// "12345678901" has eleven digits, and "0012" shows that leading zeros are dropped from the value.
INSTANTIATE_TEST_SUITE_P(
    Texts, InputNumberTest,
    testing::Values(NumberCase{"", std::nullopt}, NumberCase{"-", std::nullopt},
                    NumberCase{"--1", std::nullopt}, NumberCase{"1-", std::nullopt},
                    NumberCase{"12345678901", std::nullopt}, NumberCase{"2147483648", std::nullopt},
                    NumberCase{"-2147483649", std::nullopt}, NumberCase{"abc", std::nullopt},
                    NumberCase{"１２", std::nullopt}, NumberCase{" 1", std::nullopt},
                    NumberCase{"+1", std::nullopt}, NumberCase{"0", 0}, NumberCase{"-0", 0},
                    NumberCase{"0012", 12}, NumberCase{"2147483647", 2147483647},
                    NumberCase{"-2147483648", INT32_MIN}));

// One half-width character is enough to fail, whether it comes first or last. Empty text passes
// because it holds nothing that is not full-width.
TEST(InputText, FullWidthOnlyCountsCharactersByTheirLeadByte) {
  EXPECT_TRUE(AllFullWidth(Utf8ToCp936("山田")));
  EXPECT_TRUE(AllFullWidth(""));
  EXPECT_FALSE(AllFullWidth(Utf8ToCp936("山a")));
  EXPECT_FALSE(AllFullWidth(Utf8ToCp936("a山")));
  EXPECT_FALSE(AllFullWidth("\xC9"));  // a lead byte cut short
}

class DialogCommandErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

// The record must be followed directly by its position line, so a message with extra text at its
// end would not match.
TEST_P(DialogCommandErrorTest, ReportsCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script), "answer 1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\nat: 0.txt line:"),
            std::string::npos)
      << result.transcript;
  // No dialog may have opened: the variable's kind is checked before the player is asked, and
  // "answer 1" stays unused.
  EXPECT_EQ(result.transcript.find("dialog:"), std::string::npos) << result.transcript;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DialogCommandErrorTest,
    testing::Values(ScriptErrorCase{"InputNeedsString", "input %1,\"?\",\"\",10,0",
                                    "语法错误: input的第一自变量为文字变量。"},
                    ScriptErrorCase{"InputstrNeedsString", "inputstr %1,\"?\",10,0",
                                    "语法错误: inputstr的第一自变量为文字变量。"},
                    ScriptErrorCase{"InputnumNeedsNumber", "inputnum $1,\"?\"",
                                    "语法错误: inputnum的第一自变量为数字变量。"},
                    ScriptErrorCase{"TextfieldNeedsString", "textfield %1,0,0,10,10,8,16,0",
                                    "语法错误: textfield命令的第一自变量为文字变量。"}));

// A number dialog that the input leaves unanswered ends the run as every wait does.
TEST(InputDialog, WithNoInputLeftTheRunEnds) {
  const GameResult result = RunScript(GameWithStart("inputnum %1,\"?\""), "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.transcript, "dialog: 输入数值\ninput exhausted\n");
}

// The text-speed slider orders settextspeed's limits given either way round.
TEST(TextSpeedDialog, ReversedRangeIsOrdered) {
  // Both menu picks happen at the wait of 甲@, and the last click lets the script go on to its end.
  // With the limits ordered as 5 to 50, answer 70 is held to 50 and answer 1 to 5.
  const GameResult result =
      RunScript("*define\nsettextspeed 50,5\ngame\n*start\n甲@\nend\n",
                "menu TEXTSPEED\nanswer 70\nmenu TEXTSPEED\nanswer 1\nclick\n");
  EXPECT_NE(
      result.transcript.find("answered: 50\nmenu: TEXTSPEED\ndialog: 文字显示设定\nanswered: 5\n"),
      std::string::npos)
      << result.transcript;
}

// The CD drive dialog's "确定" starts the current track again (the tracks are the game's
// files whatever the drive); closing it leaves the track playing.
TEST(CdDriveDialog, ConfirmingRestartsTheTrack) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "cd");
  folder.WriteBytes("cd/track01.wav", MakeLevelWav(0, 10));
  folder.WriteBytes("cd/track02.wav", MakeLevelWav(1000, 5000));
  folder.WriteText("0.txt", GameWithStart("play \"*2\"\n甲@"));
  const GameResult result =
      RunGameIn(folder, "menu CDDRIVE\nanswer 预设\nmenu CDDRIVE\ncancel\nclick\n");
  // The expected text is one unbroken piece, so a sound record after "closed" would make the
  // search fail.
  EXPECT_NE(result.transcript.find("sound: cd *2 loop\ntext: 甲@\nwait: click\nmenu: CDDRIVE\n"
                                   "dialog: 选择音乐光盘\nanswered: 预设\nsound-stop: cd\n"
                                   "sound: cd *2 loop\nmenu: CDDRIVE\ndialog: 选择音乐光盘\n"
                                   "closed\nend\n"),
            std::string::npos)
      << result.transcript;
}

// Closing the automatic-speed dialog sets how long automatic mode waits at a mark.
TEST(AutoSpeedDialog, ClosingSetsTheWaitOfAutomaticMode) {
  // The first wait is where the player sets the speed and turns automatic mode on. The timer is
  // reset after it, so %1 measures the wait at 乙@ alone, which no click ends.
  const std::string script =
      "*define\nautomode\ngame\n*start\n甲@\nresettimer\n乙@\ngettimer %1\nend\n";
  for (const int ms : {300, 4000}) {
    const GameResult result =
        RunScript(script, "menu AUTOSPEED\nanswer " + std::to_string(ms) + "\nmenu AUTO\n");
    EXPECT_NE(result.transcript.find("answered: " + std::to_string(ms)), std::string::npos)
        << result.transcript;
    EXPECT_GE(result.num[1], ms) << result.transcript;
    // The 200 ms of slack allow for the steps around the wait: a setting of 300 must give 300 to
    // 499.
    EXPECT_LT(result.num[1], ms + 200) << result.transcript;
  }
}

}  // namespace
}  // namespace korv::test
