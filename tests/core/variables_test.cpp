#include "script/variables.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alias_commands.h"
#include "script/readers.h"
#include "support/script_fixture.h"

namespace korv {
namespace {

using test::CatchScriptError;
using test::Fault;
using test::ScriptFixture;

class VariableTest : public ::testing::Test {
 protected:
  void Run(void (*command)(Engine&), const std::string& arguments) {
    script.SetScript(arguments);
    command(script.engine());
  }
  test::CaughtError Refusal(void (*command)(Engine&), const std::string& arguments) {
    return CatchScriptError([&] { Run(command, arguments); });
  }
  // What mov %n,expression does: evaluate, store, clamp.
  void Mov(int number, const std::string& expression) {
    script.SetScript(expression);
    vars().num[number] = EvalNumber(script.engine());
    ApplyLimits(vars());
  }
  Variables& vars() { return script.engine().vars; }

  ScriptFixture script;
};

TEST_F(VariableTest, IntlimitClampsAtTheNextApplyLimits) {
  Run(cmd_intlimit, "3, 0, 100");
  Mov(3, "150");
  EXPECT_EQ(vars().num[3], 100);
  Mov(3, "%3 + -200");  // add %3,-200
  EXPECT_EQ(vars().num[3], 0);

  vars().num[3] = 500;  // a write that does not clamp stays until the next clamped one
  EXPECT_EQ(vars().num[3], 500);
  Mov(4, "1");
  EXPECT_EQ(vars().num[3], 100);

  Run(cmd_intlimit, "3, 0, -1");  // an upper bound of -1 unbounds
  Mov(3, "150");
  EXPECT_EQ(vars().num[3], 150);
}

TEST_F(VariableTest, IntlimitTakesItsVariableNumberAsATerm) {
  vars().num[0] = 7;
  Run(cmd_intlimit, "%0, 10, 20");
  EXPECT_EQ(vars().lower[7], 10);
  EXPECT_EQ(vars().upper[7], 20);
  EXPECT_EQ(Refusal(cmd_intlimit, "4096, 0, 1"),
            Fault("错误", "变量编号4096超出范围（0～4095）。"));
  EXPECT_EQ(Refusal(cmd_intlimit, "-1, 0, 1"), Fault("错误", "变量编号-1超出范围（0～4095）。"));
  EXPECT_EQ(Refusal(cmd_intlimit, "1 0, 1"), Fault("语法错误", "找不到逗点，逗点是必要的。"));
}

TEST_F(VariableTest, ArrayWritesAreNeverClamped) {
  Run(cmd_intlimit, "0, 0, 100");
  Run(cmd_intlimit, "1, 0, 100");
  Run(cmd_dim, "?0[3]");
  script.SetScript("0[1]");
  ResolveArrayElement(script.engine()) = 150;
  ApplyLimits(vars());
  EXPECT_EQ(vars().arrays.at(0).elements[1], 150);
}

TEST_F(VariableTest, SetLimitKeepsTheBoundedListSortedAndUnique) {
  for (int number : {9, 2, 4095, 2, 0, 9}) SetLimit(vars(), number, 0, 10);
  EXPECT_EQ(vars().bounded, (std::vector<int>{0, 2, 9, 4095}));
  SetLimit(vars(), 2, 0, -1);
  SetLimit(vars(), 3, 0, -1);
  EXPECT_EQ(vars().bounded, (std::vector<int>{0, 9, 4095}));
  SetLimit(vars(), 4096, 0, 1);  // ignored: no such variable
  SetLimit(vars(), -1, 0, 1);
  EXPECT_EQ(vars().bounded, (std::vector<int>{0, 9, 4095}));
}

// The bounded list must give what a visit of all 4096 variables gives.
TEST_F(VariableTest, ApplyLimitsMatchesAVisitOfEveryVariable) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> number(0, kVariableCount - 1);
  std::uniform_int_distribution<std::int32_t> value(-300, 300);
  Variables reference;
  for (int round = 0; round < 2000; ++round) {
    const int n = number(random);
    const std::int32_t low = value(random);
    const std::int32_t high = round % 7 == 0 ? -1 : value(random);
    SetLimit(vars(), n, low, high);
    reference.lower[n] = low;
    reference.upper[n] = high;
    for (int i = 0; i < 5; ++i) {
      const int m = number(random);
      vars().num[m] = reference.num[m] = value(random);
    }
    ApplyLimits(vars());
    for (int i = 0; i < kVariableCount; ++i) {
      if (reference.upper[i] == -1) continue;
      reference.num[i] = std::min(reference.num[i], reference.upper[i]);
      reference.num[i] = std::max(reference.num[i], reference.lower[i]);
    }
    ASSERT_EQ(vars().num, reference.num) << "round " << round;
  }
}

TEST_F(VariableTest, LogNamesAreUpperCasedByteByByte) {
  EXPECT_EQ(NormaliseLogName("bg/a\xb0\x61.bmp"), "BG\\A\xb0\x41.BMP");
  EXPECT_EQ(NormaliseLogName("Start_1"), "START_1");
  NameLog& log = vars().fileLog;
  LogAdd(log, "bg/a.bmp");
  LogAdd(log, "BG\\A.BMP");
  EXPECT_EQ(log.names, (std::vector<std::string>{"BG\\A.BMP"}));
  EXPECT_TRUE(LogContains(log, "Bg/A.bmp"));
  EXPECT_FALSE(LogContains(log, "bg/a.bm"));
}

TEST_F(VariableTest, LogTablesIgnoreNamesPastTheirCapacity) {
  NameLog& log = vars().labelLog;
  for (int i = 0; i <= NameLog::kCapacity; ++i) LogAdd(log, "l" + std::to_string(i));
  EXPECT_EQ(log.names.size(), static_cast<std::size_t>(NameLog::kCapacity));
  EXPECT_TRUE(LogContains(log, "l9999"));
  EXPECT_FALSE(LogContains(log, "l10000"));
}

TEST_F(VariableTest, AliasesAreEvaluatedOnceWhenDefined) {
  vars().num[1] = 3;
  vars().str[1] = "x";
  Run(cmd_numalias, "Three, %1 * 2");
  Run(cmd_stralias, "name , $1 + \"y\"");
  vars().num[1] = 0;
  vars().str[1].clear();
  script.SetScript("three + 1");
  EXPECT_EQ(EvalNumber(script.engine()), 7);
  script.SetScript("NAME");
  EXPECT_EQ(EvalString(script.engine()), "xy");
}

TEST_F(VariableTest, RefusesDuplicateAliases) {
  Run(cmd_numalias, "ten, 10");
  Run(cmd_stralias, "word, \"w\"");
  EXPECT_EQ(Refusal(cmd_numalias, "TEN, 11"), Fault("错误", "数字别名ten重复定义了。"));
  EXPECT_EQ(Refusal(cmd_stralias, "Word, \"v\""), Fault("错误", "文字别名word重复定义了。"));
  // The two tables are separate name spaces.
  Run(cmd_stralias, "ten, \"10\"");
  EXPECT_EQ(Refusal(cmd_numalias, "ten 10"), Fault("语法错误", "找不到逗点，逗点是必要的。"));
}

TEST_F(VariableTest, RefusesAliasesPastTheirCapacity) {
  for (int i = 0; i < AliasTable<std::int32_t>::kCapacity; ++i) {
    Run(cmd_numalias, "n" + std::to_string(i) + ",1");
    Run(cmd_stralias, "s" + std::to_string(i) + ",\"\"");
  }
  EXPECT_EQ(Refusal(cmd_numalias, "extra, 1"), Fault("错误", "数字别名过多。"));
  EXPECT_EQ(Refusal(cmd_stralias, "extra, \"\""), Fault("错误", "文字别名过多。"));
}

TEST_F(VariableTest, DimDeclaresZeroFilledArrays) {
  Run(cmd_dim, " ?5[2][3]");
  const ArrayRecord& array = vars().arrays.at(5);
  EXPECT_EQ(array.limits, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(array.elements, std::vector<std::int32_t>(12, 0));
  vars().num[0] = 4;
  Run(cmd_dim, "?-1[%0 - 1]");
  EXPECT_EQ(vars().arrays.at(-1).elements.size(), 4u);
}

TEST_F(VariableTest, DimRefusesBadDeclarations) {
  Run(cmd_dim, "?5[2]");
  std::string twentyOne = "?6";
  for (int i = 0; i < 21; ++i) twentyOne += "[0]";
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"5[2]", "Dim文的第一自变量为~数字。"},
      {"%5[2]", "Dim文的第一自变量为~数字。"},
      {"?5[1]", "数组变量重复宣告。"},
      {twentyOne, "数组的次元过多（最大20次元）。"},
      {"?6[-1]", "数组的添加字不能为负数。"},
      {"?6[1", "数组变量指定有错误。"},
      {"?6", "数组的大小指定有错误。"},
      {"?6[100000][1000]", "数组的大小指定有错误。"},
      {"?6[2147483647][2147483647][2147483647]", "数组的大小指定有错误。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Refusal(cmd_dim, c.arguments), Fault("错误", c.message)) << c.arguments;
  }
}

TEST_F(VariableTest, DimRefusesMoreThan4096Arrays) {
  for (int i = 0; i < kMaxArrays; ++i) Run(cmd_dim, "?" + std::to_string(i) + "[0]");
  EXPECT_EQ(Refusal(cmd_dim, "?4096[0]"), Fault("错误", "数组变量过多（最大4096个）。"));
}

}  // namespace
}  // namespace korv
