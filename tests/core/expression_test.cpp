/*
 * Runs the expression reader directly on short texts, without starting a game. A fixture seeds
 * variables and aliases, each test places a text in the engine, and EvalNumber reads from there.
 * Good texts are checked for their value and for the rest left unread, bad ones for the caption
 * and message of the error raised. Two more tests probe the limits on token count and nesting.
 */
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/alias_commands.h"
#include "script/readers.h"
#include "support/script_fixture.h"

namespace korv {
namespace {

using test::CatchScriptError;
using test::Fault;
using test::ScriptFixture;

class ExpressionTest : public ::testing::Test {
 protected:
  // The values serve particular cases: %0 is 5 and %5 is 42, so %%0 reads 42, while %1 and %2 form
  // the overflowing quotient INT_MIN / -1. The alias model begins with "mod", to show that the
  // operator isn't matched inside a longer name.
  void SetUp() override {
    Variables& vars = script.engine().vars;
    vars.num[0] = 5;
    vars.num[5] = 42;
    vars.num[1] = INT_MIN;
    vars.num[2] = -1;
    vars.num[3] = -7;
    // cmd_numalias is called directly, so the text holds only its arguments.
    for (const char* alias : {"ten, 10", "model, 7"}) {
      script.SetScript(alias);
      cmd_numalias(script.engine());
    }
  }

  ScriptFixture script;
};

struct ValueCase {
  const char* text;
  std::int32_t value;
  const char* rest;  // what the expression leaves unconsumed
};

// A sign puts a 0 in front of its operand without binding tighter: "2 * -3" is 2 * 0 - 3 = -3, and
// "-7 / 2" is 0 - 7 / 2 = -3. Blanks before the stopping point are consumed, but a line end stays.
TEST_F(ExpressionTest, EvaluatesAndStopsWhereTheExpressionEnds) {
  const ValueCase cases[] = {
      // precedence and association
      {"1 + 2 * 3 - 4 / 2", 5, ""},
      {"8 / 2 * 2", 8, ""},
      {"2 * (3 + 4)", 14, ""},
      {"10 - 3 - 2", 5, ""},
      {"100 / 10 / 5", 2, ""},
      {"2*3*4", 24, ""},
      {"((1 + 2)) * (3)", 9, ""},
      // signs are 0 minus the operand
      {"2 * -3", -3, ""},
      {"-3 * 2", -6, ""},
      {"(2 * -3)", -3, ""},
      {"2 * (0 - 3)", -6, ""},
      {"10 - -2", 8, ""},
      {"-7 / 2", -3, ""},
      // remainder
      {"7 mod 3", 1, ""},
      {"-7 mod 3", -1, ""},
      {"7 MOD 3", 1, ""},
      {"7 Mod\t3", 1, ""},
      {"7 mod\n3", 1, ""},  // the line end behind "mod" is part of the operator
      {"%3 mod 3", -1, ""},
      {"%3 / 2", -3, ""},
      // variables and aliases
      {"%%0", 42, ""},
      {"%%0 + %0", 47, ""},
      {"% 0 * 2", 10, ""},
      {"ten * ten", 100, ""},
      {"TEN", 10, ""},
      {"model + 1", 8, ""},
      // wrap-around
      {"2147483647 + 1", INT_MIN, ""},
      {"65536 * 65536", 0, ""},
      {"%1 / %2", INT_MIN, ""},
      {"%1 mod %2", 0, ""},
      {"4294967297", 1, ""},
      // where an expression ends
      {"3 model", 3, "model"},
      {"1 + 2, 3", 3, ", 3"},
      {"1 to 5", 1, "to 5"},
      {"5 mod", 5, "mod"},
      {"4 = 4", 4, "= 4"},
      {"2 <> 3", 2, "<> 3"},
      {"1 && 2", 1, "&& 2"},
      {"1 :goto", 1, ":goto"},
      {"1;x", 1, ";x"},
      {"  12  \n", 12, "\n"},
      {"(4)!=1", 4, "!=1"},
  };
  for (const ValueCase& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(EvalNumber(script.engine()), c.value) << c.text;
    EXPECT_EQ(script.rest(), c.rest) << c.text;
  }
}

struct ErrorCase {
  const char* text;
  const char* caption;
  const char* message;
};

// Length and size are separate matters for literals: 4294967297 wraps to 1 in the test above,
// while the 19 digits here are refused.
TEST_F(ExpressionTest, RefusesMalformedExpressions) {
  const ErrorCase cases[] = {
      {"+3", "错误", "算式有错误。"},
      {"3 * * 2", "错误", "算式有错误。"},
      {"3 * / 2", "错误", "算式有错误。"},
      {"mod 3", "错误", "算式有错误。"},
      {"3 +", "错误", "算式有错误。"},
      {"", "错误", "算式有错误。"},
      {"()", "错误", "算式有错误。"},
      {"2)+(3", "错误", "算式有错误。"},
      {"(1 + 2, 3", "错误", "算式中括号的对应有错误。"},
      {"(3)),1", "错误", "算式中括号的对应有错误。"},
      {"3 (4)", "错误", "算式中括号的对应有错误。"},  // "(" leaves the operand flag set
      {"(3))", "错误", "算式有错误。"},               // the end of the text skips the depth check
      {"3), 4", "错误", "算式中括号的对应有错误。"},
      {"3 + ,", "语法错误", "应该有数字的地方没有数字。"},
      {",", "语法错误", "应该有数字的地方没有数字。"},
      {"unknown + 1", "语法错误", "应该有数字的地方没有数字。"},
      {"1234567890123456789", "语法错误", "数字过多:1234567890123456789"},
      {"1 / 0", "错误", "算式中有除以零的运算。"},
      {"1 mod 0", "错误", "算式中有除以零的运算。"},
      {"7 / -2", "错误", "算式中有除以零的运算。"},  // (7 / 0) - 2
      {"%4096", "错误", "变量编号4096超出范围（0～4095）。"},
      {"%-1 + 1", "错误", "变量编号-1超出范围（0～4095）。"},
  };
  for (const ErrorCase& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(CatchScriptError([&] { EvalNumber(script.engine()); }), Fault(c.caption, c.message))
        << c.text;
  }
}

// The count 2n - 1 is odd, so the limit is straddled by 255 tokens (128 ones) and 257 (129 ones).
TEST_F(ExpressionTest, BoundsTheTokenCount) {
  // n ones joined by "+" are 2n - 1 tokens; 256 fit.
  auto ones = [](int n) {
    std::string text = "1";
    for (int i = 1; i < n; ++i) text += "+1";
    return text;
  };
  script.SetScript(ones(128));
  EXPECT_EQ(EvalNumber(script.engine()), 128);
  script.SetScript(ones(129));
  EXPECT_EQ(CatchScriptError([&] { EvalNumber(script.engine()); }), Fault("错误", "算式有错误。"));
}

TEST_F(ExpressionTest, BoundsTheNestingOfTerms) {
  // With %0 at 0, each further "%" reads %0 again, so the result is 0 at whatever depth. The 5
  // from SetUp would make it depend on the depth.
  script.engine().vars.num[0] = 0;
  script.SetScript(std::string(50, '%') + "0");
  EXPECT_EQ(EvalNumber(script.engine()), 0);
  script.SetScript(std::string(5000, '%') + "0");
  EXPECT_EQ(CatchScriptError([&] { EvalNumber(script.engine()); }), Fault("错误", "算式有错误。"));
  // The guard unwinds with the error: a normal expression still reads afterwards.
  script.SetScript("%%0 + 1");
  EXPECT_EQ(EvalNumber(script.engine()), 1);
}

}  // namespace
}  // namespace korv
