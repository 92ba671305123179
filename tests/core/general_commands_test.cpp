// Assignment, arithmetic and string commands: their results and their refusals.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

// The script is only the body of the start block; GameWithStart adds the frame around it.
struct NumberCase {
  const char* name;
  std::string script;
  int variable;
  std::int32_t expected;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberResultTest : public testing::TestWithParam<NumberCase> {};

// The status is asserted first, since after a script error the variable would only show a
// misleading leftover value.
TEST_P(NumberResultTest, StoresTheValue) {
  const NumberCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script));
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[c.variable], c.expected);
}

// mov3 %5 fills %5, %6 and %7, storing each value before reading the next: mov3 %1,4,%1,%2 leaves
// 4 in all three. Sine, cosine and tangent take degrees and return thousandths, so sin 30 is 500.
// Arithmetic wraps, while atoi saturates and passes over intlimit. len counts bytes: "ab中" is 2 +
// 2 = 4. CmpUnsignedBytes would give -1 if bytes were compared as signed. getversion takes the
// whole expression behind the first "%" as the variable number: %1 + 1 = 3.
const NumberCase kNumberCases[] = {
    {"Mov3AfterMov", "mov %5,1\nmov3 %5,1,2,3", 6, 2},
    {"Mov3Third", "mov3 %5,1,2,3", 7, 3},
    {"Mov10Last", "mov10 %1,1,2,3,4,5,6,7,8,9,10", 10, 10},
    {"Mov3SeesEarlierValues", "mov3 %1,4,%1,%2", 3, 4},
    {"Sub", "mov %1,10\nsub %1,15", 1, -5},
    {"Inc", "mov %1,41\ninc %1", 1, 42},
    {"Dec", "dec %1", 1, -1},
    {"MulWraps", "mov %1,65536\nmul %1,65536", 1, 0},
    {"DivTruncates", "mov %1,-7\ndiv %1,2", 1, -3},
    {"DivSmallestByMinusOne", "mov %1,-2147483647\nsub %1,1\ndiv %1,-1", 1,
     std::numeric_limits<std::int32_t>::min()},
    {"ModSignOfDividend", "mov %1,-7\nmod %1,3", 1, -1},
    {"ModPositive", "mov %1,7\nmod %1,-3", 1, 1},
    {"RndEmptyRange", "mov %1,5\nrnd %1,0", 1, 0},
    {"RndNegativeRange", "mov %1,5\nrnd %1,-4", 1, 0},
    {"Rnd2EmptyRange", "rnd2 %1,9,3", 1, 9},
    {"Rnd2OneValue", "rnd2 %1,7,7", 1, 7},
    {"Sin30", "sin %1,30", 1, 500},
    {"Cos60", "cos %1,60", 1, 500},
    {"Tan45", "tan %1,45", 1, 1000},
    {"SinMinus30", "sin %1,-30", 1, -500},
    {"Sin90", "sin %1,90", 1, 1000},
    {"Tan90Saturates", "tan %1,90", 1, std::numeric_limits<std::int32_t>::min()},
    {"LimitsAfterSub", "intlimit 1,0,100\nsub %1,5", 1, 0},
    {"LimitsAfterMov3", "intlimit 2,0,10\nmov3 %1,50,50,50", 2, 10},
    {"AtoiNoLimits", "intlimit 1,0,10\natoi %1,\"  -42x\"", 1, -42},
    {"AtoiNothing", "mov %1,3\natoi %1,\"x1\"", 1, 0},
    {"AtoiSaturates", "atoi %1,\"99999999999\"", 1, 2147483647},
    {"LenBytes", "len %1,\"ab中\"", 1, 4},
    {"CmpLess", "cmp %1,\"abc\",\"abd\"", 1, -1},
    {"CmpEqual", "mov %1,5\ncmp %1,\"x\",\"x\"", 1, 0},
    {"CmpUnsignedBytes", "cmp %1,\"中\",\"a\"", 1, 1},
    {"CmpPrefix", "cmp %1,\"ab\",\"a\"", 1, 1},
    {"SplitNumbers", "split \"12,x,-3\",\",\",%1,$1,%2", 2, -3},
    {"SplitMissingNumber", "mov %3,9\nsplit \"1\",\",\",%1,%3", 3, 0},
    {"MovlRow", "dim ?1[1][2]\nmovl ?1[1],7,8,9\nmov %1,?1[1][2]", 1, 9},
    {"GetversionExpression", "mov %1,2\ngetversion %%1+1", 3, 274},
};
INSTANTIATE_TEST_SUITE_P(Commands, NumberResultTest, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  std::string script;
  int variable;
  std::string expected;  // UTF-8
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextResultTest : public testing::TestWithParam<TextCase> {};

// The result is compared as UTF-8, whatever encoding the game used while running.
TEST_P(TextResultTest, StoresTheText) {
  const TextCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script));
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[c.variable], c.expected);
}

// mid counts from 0 and cuts the length at the end of the text: start 3, count 10 gives "de".
// Cases expecting an empty result first put "x" or "old" in the target, which proves that it is
// overwritten and not just left empty. In code page 936 the second byte of 乗 is 0x5C, the
// backslash, so a split searching byte by byte would cut the character in half.
const TextCase kTextCases[] = {
    {"Itoa", "itoa $1,-105", 1, "-105"},
    {"Itoa2", "itoa2 $1,-105", 1, "－１０５"},
    {"Itoa2Zero", "itoa2 $1,0", 1, "０"},
    {"MidTail", "mid $1,\"abcde\",3,10", 1, "de"},
    {"MidPastEnd", "mov $1,\"x\"\nmid $1,\"abcde\",7,1", 1, ""},
    {"MidNegativeStart", "mov $1,\"x\"\nmid $1,\"abcde\",-2,3", 1, ""},
    {"MidZeroCount", "mov $1,\"x\"\nmid $1,\"abcde\",1,0", 1, ""},
    {"MidMiddle", "mid $1,\"abcde\",1,3", 1, "bcd"},
    {"SplitEmptyMiddle", "split \"a,,b\",\",\",$1,$2,$3", 2, ""},
    {"SplitThird", "split \"a,,b\",\",\",$1,$2,$3", 3, "b"},
    {"SplitFewerFields", "mov $2,\"old\"\nsplit \"a\",\",\",$1,$2", 2, ""},
    {"SplitStepsOverDoubleBytes", "split \"乗x\\y\",\"\\\",$1,$2", 1, "乗x"},
    {"SplitDoubleByteField", "split \"中文,b\",\",\",$1,$2", 1, "中文"},
    {"AddText", "mov $1,\"ab\"\nadd $1,\"cd\"", 1, "abcd"},
};
INSTANTIATE_TEST_SUITE_P(Commands, TextResultTest, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GeneralErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

// Expects status 1 and the complete record, caption and message, up to the line end.
TEST_P(GeneralErrorTest, StopsWithCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\n"), std::string::npos)
      << result.transcript;
}

// Mov3PastLastVariable fails on its third value, since %4094 and %4095 are still in range. dim
// ?1[2] makes indexes 0 to 2, so movl needs three values and misses a comma after the second. The
// movl message ends in U+FFFD, the replacement character, and itoa2 names itoa in its message;
// both are expected exactly so. The split separator is measured in bytes, so the single character
// 中 is too long.
const ScriptErrorCase kErrorCases[] = {
    {"Mov3", "mov3 $1,1,2,3", "语法错误: mov3的第一自变量为数字变量。"},
    {"Mov10", "mov10 1,1", "语法错误: mov10的第一自变量为数字变量。"},
    {"Mov3PastLastVariable", "mov3 %4094,1,2,3", "错误: 变量编号4096超出范围（0～4095）。"},
    {"Movl", "movl %1,2", "错误: movl的第一自变量为数字变量\xEF\xBF\xBD"},
    {"MovlTooFewValues", "dim ?1[2]\nmovl ?1,1,2", "语法错误: 找不到逗点，逗点是必要的。"},
    {"Sub", "sub $1,1", "语法错误: sub的第一自变量为数字变量。"},
    {"Inc", "inc 1", "语法错误: inc的自变量为数字变量。"},
    {"Dec", "dec $1", "语法错误: dec的自变量为数字变量。"},
    {"Mul", "mul ?1,1", "语法错误: mul的第一自变量为数字变量。"},
    {"Div", "div $1,1", "语法错误: div的第一自变量为数字变量。"},
    {"DivByZero", "mov %1,5\ndiv %1,0", "０的除法错误: 不能用０作除数。"},
    {"Mod", "mod $1,1", "语法错误: mod的第一自变量为数字变量。"},
    {"ModByZero", "mod %1,0", "０的除法错误: 不能用０作除数取余数。"},
    {"Rnd", "rnd $1,5", "语法错误: rnd的第一自变量为数字变量。"},
    {"Rnd2", "rnd2 $1,1,5", "语法错误: rnd2的第一自变量为数字变量。"},
    {"Sin", "sin $1,5", "语法错误: sin的第一自变量为数字变量。"},
    {"Cos", "cos $1,5", "语法错误: cos的第一自变量为数字变量。"},
    {"Tan", "tan $1,5", "语法错误: tan的第一自变量为数字变量。"},
    {"Itoa", "itoa %1,5", "语法错误: itoa的第一自变量为文字变量。"},
    {"Itoa2", "itoa2 %1,5", "语法错误: itoa的第一自变量为文字变量。"},
    {"Atoi", "atoi $1,\"5\"", "语法错误: atoi的第一自变量为数字变量。"},
    {"Len", "len $1,\"5\"", "语法错误: len的第一自变量为数字变量。"},
    {"Mid", "mid %1,\"5\",0,1", "语法错误: mid的第一自变量为文字变量。"},
    {"Cmp", "cmp $1,\"a\",\"b\"", "语法错误: cmp的第一自变量为数字变量。"},
    {"SplitLongSeparator", "split \"a,b\",\",,\",$1", "错误: split的分割文字为一个字。"},
    {"SplitDoubleByteSeparator", "split \"a中b\",\"中\",$1", "错误: split的分割文字为一个字。"},
    {"SplitEmptySeparator", "split \"a\",\"\",$1", "错误: split的分割文字为一个字。"},
    {"SplitArray", "dim ?1[2]\nsplit \"a\",\",\",?1[0]",
     "错误: split只能指定数字变量或文字变量（不能指定数组）。"},
    {"Getversion", "getversion $1", "语法错误: getversion的第一自变量为数字变量。"},
};
// This suite and the two above share the prefix Commands; the differing fixture classes keep their
// full names apart.
INSTANTIATE_TEST_SUITE_P(Commands, GeneralErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The flags %20 and %21 are only ever set to 1, so a single bad draw in the 500 rounds stays
// visible at the end. rnd with 6 must give 0 to 5, and rnd2 may reach both of its bounds. The test
// doesn't require that every value turns up, so it can't fail by chance.
TEST(RandomTest, StaysInItsRange) {
  const GameResult result = RunScript(
      GameWithStart("for %10 = 1 to 500\nrnd %1,6\nif %1 < 0 mov %20,1\nif %1 > 5 mov %20,1\n"
                    "rnd2 %2,-3,3\nif %2 < -3 mov %21,1\nif %2 > 3 mov %21,1\nnext"));
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[20], 0);
  EXPECT_EQ(result.num[21], 0);
}

}  // namespace
}  // namespace korv::test
