// Choices written into the message window and picked with the pointer: select, selgosub,
// selnum and the custom selection, run headless with the pointer moved by the input.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

// With the window's defaults, choice i of a fresh page spans rows 16 + 28 i … 43 + 28 i,
// right of x = 21.
TEST(Selection, SelnumSelectAndTheCustomSelection) {
  const GameResult run = RunScript(
      "*define\ngame\n*start\n"
      "selnum %3,\"甲\",\"乙\",\n  \"丙\"\n"
      "select \"\",*a,\"第二\",*b\n"
      "*a\nmov %1,1\nend\n"
      "*b\nmov %1,2\n"
      "csel \"一\",*c1,\"二\",*c2\n"
      "*customsel\ngetcselnum %4\ngetcselstr $1,1\ncselgoto 1\n"
      "*c1\nend\n*c2\nmov %5,9\nend\n",
      "move 40 80\nclick\nmove 40 20\nclick\n");
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[3], 2) << "the third choice";
  EXPECT_EQ(run.num[1], 2) << "the empty first choice is not shown";
  EXPECT_EQ(run.num[4], 2);
  EXPECT_EQ(run.str[1], "二");
  EXPECT_EQ(run.num[5], 9);
  EXPECT_NE(run.transcript.find("select: 甲 | 乙 | 丙\n"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("select: 第二\nselected: 0\n"), std::string::npos);
}

TEST(Selection, AClickBesideTheChoicesChoosesNothingAndSelgosubReturns) {
  const GameResult run = RunScript(
      "*define\ngame\n*start\n"
      "selgosub \"去\",*sub,\"留\",*stay\nmov %2,%2+10\nend\n"
      "*sub\nmov %2,1\nreturn\n*stay\nmov %2,5\nend\n",
      "move 5 20\nclick\nmove 500 20\nclick\nmove 30 30\nclick\n");
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[2], 11) << "the routine ran and returned behind selgosub";
}

TEST(Selection, ArgumentErrors) {
  for (const auto& [script, record] :
       {std::pair{"selnum $1,\"a\"", "error: 语法错误: selnum的第一自变量为数字变量。"},
        std::pair{"getcselnum $1", "error: 语法错误: getcselnum的第一自变量为数字变量。"},
        std::pair{"getcselstr %1,0", "error: 语法错误: getcselstr的第一自变量为文字变量。"}}) {
    const GameResult run = RunScript(GameWithStart(script));
    EXPECT_EQ(run.status, 1) << script;
    EXPECT_NE(run.transcript.find(record), std::string::npos) << run.transcript;
  }
}

}  // namespace
}  // namespace korv::test
