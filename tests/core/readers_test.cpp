/*
 * Checks the functions that read arguments from the script text: blanks, names, numbers, strings,
 * array references, variable numbers and colours. Most tests place a short text as the script,
 * call one reader, and compare both the value and the text left behind the cursor, because the
 * next reader starts exactly there. The fixture first fills the variables, aliases, one array and
 * two logs that the cases refer to. Malformed input goes through a shared helper that compares the
 * caption and message of the raised fault.
 */
#include "script/readers.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alias_commands.h"
#include "script/variables.h"
#include "support/script_fixture.h"

namespace korv {
namespace {

using test::CatchScriptError;
using test::Fault;
using test::ScriptFixture;

// Gives each test a fresh engine with the same starting values, so a test may overwrite variables
// or array elements freely.
class ReaderTest : public ::testing::Test {
 protected:
  // Many cases depend on these values: %0 reads 5, so $%0 reaches string variable 5, "five". The
  // array is declared by its highest subscripts, so ?5[2][3] has 3 × 4 elements. The file is
  // logged in mixed case with a backslash to let the cases vary both.
  void SetUp() override {
    Variables& vars = script.engine().vars;
    vars.num[0] = 5;
    vars.str[1] = "b";
    vars.str[5] = "five";
    Run(cmd_numalias, "ten, 10");
    Run(cmd_stralias, "greeting, \"c\"");
    Run(cmd_dim, "?5[2][3]");
    LogAdd(vars.fileLog, "A\\b.BMP");
    LogAdd(vars.labelLog, "start");
  }

  // Commands read their arguments at the cursor, so the arguments are made the whole script first.
  // This replaces the text under test: call it before SetScript, not after.
  void Run(void (*command)(Engine&), const std::string& arguments) {
    script.SetScript(arguments);
    command(script.engine());
  }

  ScriptFixture script;
};

struct ErrorCase {
  std::string text;
  const char* caption;
  std::string message;
};

// Takes any reader whatever its return type, since the result is dropped and only the fault
// counts. The script is set anew for each case, so a reader that stopped halfway does not disturb
// the next one.
template <typename Reader>
void ExpectErrors(ScriptFixture& script, const std::vector<ErrorCase>& cases, Reader read) {
  for (const ErrorCase& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(CatchScriptError([&] { read(script.engine()); }), Fault(c.caption, c.message))
        << c.text;
  }
}

// Stopping at the line end keeps a command from taking its arguments from the following line.
TEST_F(ReaderTest, SkipsSpacesAndTabsButNotLineEnds) {
  script.SetScript(" \t x");
  EXPECT_EQ(SkipBlanks(script.engine()), 'x');
  EXPECT_EQ(script.cursor(), 3);
  script.SetScript(" \n x");
  EXPECT_EQ(SkipBlanks(script.engine()), '\n');
}

// Blanks on both sides of the comma are consumed, but a line break before it counts as a missing
// comma.
TEST_F(ReaderTest, ExpectsAComma) {
  script.SetScript(" ,\t x");
  ExpectComma(script.engine());
  EXPECT_EQ(script.rest(), "x");
  ExpectErrors(script,
               {{"x", "语法错误", "找不到逗点，逗点是必要的。"},
                {"\n,", "语法错误", "找不到逗点，逗点是必要的。"}},
               ExpectComma);
}

TEST_F(ReaderTest, ReadsNameTokens) {
  struct Case {
    std::string text, name, rest;
  };
  // Names come back in lower case and the blanks behind them are consumed. A leading digit gives
  // an empty name and stays unread, which lets a caller try something else; a byte of a Chinese
  // character ends the name. 254 characters is the longest name accepted, 255 is a fault.
  const Case cases[] = {
      {"  GoTo_1x *a", "goto_1x", "*a"},
      {"_a1 ,", "_a1", ","},
      {"9abc", "", "9abc"},
      {"  ,", "", ","},
      {"abc\n", "abc", "\n"},
      {"ab\xc4\xe3", "ab", "\xc4\xe3"},
      {std::string(254, 'A') + " x", std::string(254, 'a'), "x"},
  };
  for (const Case& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(ReadName(script.engine()), c.name) << c.text;
    EXPECT_EQ(script.rest(), c.rest) << c.text;
  }
  ExpectErrors(script, {{std::string(255, 'a'), "命令错误", "token过长:" + std::string(255, 'a')}},
               ReadName);
}

TEST_F(ReaderTest, ReadsNumberTerms) {
  struct Case {
    const char* text;
    std::int32_t value;
    const char* rest;
  };
  // Only one term is read, so "ten+1" gives 10 and leaves "+1". Eighteen digits are accepted and
  // reduced to 32 bits, here to -1486618625, while nineteen digits are refused below.
  const Case cases[] = {
      {"+1", 0, "+1"},  // no digits; the "+" stays
      {"-5 x", -5, "x"},
      {"- 5", 0, "5"},  // the digits must follow the sign at once
      {"007,", 7, ","},
      {"%0 ,", 5, ","},
      {"ten+1", 10, "+1"},
      {"-2147483648", INT_MIN, ""},
      {"999999999999999999",
       static_cast<std::int32_t>(static_cast<std::uint32_t>(999999999999999999ULL)), ""},
      {"?5[0][0] x", 0, "x"},
  };
  for (const Case& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(ReadNumberTerm(script.engine()), c.value) << c.text;
    EXPECT_EQ(script.rest(), c.rest) << c.text;
  }
  ExpectErrors(script,
               {{"1234567890123456789", "语法错误", "数字过多:1234567890123456789"},
                {"x", "语法错误", "应该有数字的地方没有数字。"},
                {"\"1\"", "语法错误", "应该有数字的地方没有数字。"}},
               ReadNumberTerm);
}

TEST_F(ReaderTest, ReadsStringExpressions) {
  struct Case {
    std::string text, value, rest;
  };
  // Terms are joined by +, so "a", $1 and the alias greeting give "abc". The forms in round and
  // square brackets pick the first string if the file or label is in its log, otherwise the
  // second, and both strings are consumed either way. File names match regardless of case and of
  // slash or backslash. A literal may hold at most 2046 bytes.
  const Case cases[] = {
      {"\"ab\" + \"cd\"", "abcd", ""},
      {"\"a\"+$1+greeting,1", "abc", ",1"},
      {"$1 rest", "b", "rest"},
      {"$%0", "five", ""},
      {"GREETING", "c", ""},
      {"\"a;b:c,\\d\"", "a;b:c,\\d", ""},  // no escapes
      {"\"\xc4\xe3\xba\xc3\" x", "\xc4\xe3\xba\xc3", "x"},
      {"\"\"", "", ""},
      {"(\"a/b.bmp\")\"seen\"\"unseen\"", "seen", ""},
      {"( \"a\\B.bmp\" ) \"seen\" \"unseen\" x", "seen", "x"},
      {"(\"other.bmp\")\"seen\"\"unseen\"", "unseen", ""},
      {"[*start]\"yes\"\"no\"", "yes", ""},
      {"[*START]\"yes\"\"no\"", "yes", ""},
      {"[*other]\"yes\"\"no\"", "no", ""},
      {"\"" + std::string(2046, 'a') + "\"", std::string(2046, 'a'), ""},
  };
  for (const Case& c : cases) {
    script.SetScript(c.text);
    EXPECT_EQ(EvalString(script.engine()), c.value) << c.text;
    EXPECT_EQ(script.rest(), c.rest) << c.text;
  }
  // ReadStringTerm stops before the +, where EvalString would have joined both parts.
  script.SetScript("\"a\" + \"b\"");
  EXPECT_EQ(ReadStringTerm(script.engine()), "a");
  EXPECT_EQ(script.rest(), "+ \"b\"");
}

// An unclosed literal gives the same fault at a line end and at the end of the script. A number
// after + is not turned into text.
TEST_F(ReaderTest, RefusesMalformedStrings) {
  ExpectErrors(
      script,
      {
          {"\"abc\ndef\"", "语法错误", "文字中有换行。"},
          {"\"abc", "语法错误", "文字中有换行。"},
          {"\"" + std::string(2047, 'a') + "\"", "语法错误", "文字过多:" + std::string(2047, 'a')},
          {"nothing", "语法错误", "应该有文字的地方没有文字。"},
          {",", "语法错误", "应该有文字的地方没有文字。"},
          {"\"a\" + 1", "语法错误", "应该有文字的地方没有文字。"},
          {"(\"a.bmp\" \"x\" \"y\"", "错误", "指定档案的写法是(\"文件名称\")这样的格式。"},
          {"[*start \"x\" \"y\"", "错误", "指定档案的写法是(\"文0件名称\")这样的0格式。"},
          {"$4096", "错误", "变量编号4096超出范围（0～4095）。"},
          {"$-1", "错误", "变量编号-1超出范围（0～4095）。"},
      },
      EvalString);
}

TEST_F(ReaderTest, LimitsStringExpressionsTo2047Bytes) {
  Variables& vars = script.engine().vars;
  // The lengths are chosen around the limit: 1024 + 1023 is exactly 2047 and passes, 1024 + 1024
  // is one too many. Variables are used because a single literal cannot get that long.
  vars.str[1] = std::string(1024, 'x');
  vars.str[2] = std::string(1023, 'y');
  script.SetScript("$1 + $2");
  EXPECT_EQ(EvalString(script.engine()).size(), 2047u);
  const auto tooLong = Fault("错误", "文字算式过长（最大2047字节）。");
  script.SetScript("$1 + $1");
  EXPECT_EQ(CatchScriptError([&] { EvalString(script.engine()); }), tooLong);
  // A lone variable of 2048 bytes is refused too, so the limit holds even when nothing is joined.
  vars.str[3] = std::string(2048, 'z');
  script.SetScript("$3");
  EXPECT_EQ(CatchScriptError([&] { EvalString(script.engine()); }), tooLong);
}

TEST_F(ReaderTest, ResolvesArrayElementsRowMajor) {
  const std::vector<std::int32_t>& elements = script.engine().vars.arrays.at(5).elements;
  ASSERT_EQ(elements.size(), 12u);  // [2][3]: 3 × 4
  struct Case {
    const char* text;
    std::size_t offset;
    const char* rest;
  };
  // The last subscript varies fastest: with rows of 4, element [1][2] lies at 1 × 4 + 2 = 6. The
  // last case reaches the same element through expressions, as %0 - 4 is 1.
  const Case cases[] = {
      {"5[0][0]", 0, ""},
      {"5[2][3]", 11, ""},  // the last element
      {"5[1][2]", 6, ""},
      {" 5 [ %0 - 4 ] [1 + 1] , x", 6, ", x"},
  };
  for (const Case& c : cases) {
    script.SetScript(c.text);
    std::int32_t& element = ResolveArrayElement(script.engine());
    // Comparing addresses proves that the reader returns the stored element itself, not a copy.
    EXPECT_EQ(&element, &elements[c.offset]) << c.text;
    EXPECT_EQ(script.rest(), c.rest) << c.text;
  }
  script.SetScript("5[2][3]");
  // Writing through the returned reference must be visible to a later read, so 77 + 1 gives 78.
  ResolveArrayElement(script.engine()) = 77;
  script.SetScript("?5[2][3] + 1");
  EXPECT_EQ(EvalNumber(script.engine()), 78);
}

TEST_F(ReaderTest, RefusesBadArrayReferences) {
  // Declares an array of twenty dimensions, so that the 21 subscripts below are one too many even
  // for it.
  Run(
      cmd_dim, "?8" + [] {
        std::string twenty;
        for (int i = 0; i < 20; ++i) twenty += "[0]";
        return twenty;
      }());
  std::string twentyOne = "8";
  for (int i = 0; i < 21; ++i) twentyOne += "[0]";
  // An element needs exactly as many subscripts as the array has dimensions, so both [1] and
  // [1][1][1] fail on array 5. The range message counts dimensions from 1, and a negative
  // subscript has a message of its own.
  ExpectErrors(script,
               {
                   {"5[3][0]", "错误", "数组的添加字定义超过范围（第1次元 最大值2 指定值3）。"},
                   {"5[0][4]", "错误", "数组的添加字定义超过范围（第2次元 最大值3 指定值4）。"},
                   {"5[1]", "错误", "数组的添加字指定有错误。"},
                   {"5[1][1][1]", "错误", "数组的添加字指定有错误。"},
                   {twentyOne, "错误", "数组的添加字指定有错误。"},
                   {"6[0]", "错误", "使用了未宣告的数组变量。"},
                   {"5[1,2]", "错误", "数组变量指定有错误。"},
                   {"5[1][2", "错误", "数组变量指定有错误。"},
                   {"5[-1][0]", "错误", "数组的添加字不能为负数。"},
               },
               ResolveArrayElement);
}

// A row leaves out the last subscript: 5[1] covers the four elements from offset 4 on. For an
// array of one dimension no subscript remains, and the row is the whole array, five elements for
// ?7[4].
TEST_F(ReaderTest, ResolvesArrayRows) {
  std::vector<std::int32_t>& elements = script.engine().vars.arrays.at(5).elements;
  script.SetScript("5[1]");
  std::span<std::int32_t> row = ResolveArrayRow(script.engine());
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row.data(), &elements[4]);

  Run(cmd_dim, "?7[4]");
  script.SetScript("7");
  EXPECT_EQ(ResolveArrayRow(script.engine()).size(), 5u);

  ExpectErrors(script,
               {{"5[1][2]", "错误", "数组的添加字指定有错误。"},
                {"5[3]", "错误", "数组的添加字定义超过范围（第1次元 最大值2 指定值3）。"}},
               ResolveArrayRow);
}

// This reader only parses: array 9 was never declared and -1 is out of range, yet both are
// returned without a fault. Subscript expressions are evaluated, so 2 * 3 arrives as 6.
TEST_F(ReaderTest, ReadsArrayReferencesAsWritten) {
  script.SetScript("9[1][2 * 3][-1]");
  const ArrayReference reference = ReadArrayReference(script.engine());
  EXPECT_EQ(reference.number, 9);
  EXPECT_EQ(reference.subscripts, (std::vector<std::int32_t>{1, 6, -1}));
}

TEST_F(ReaderTest, ChecksVariableNumbers) {
  script.SetScript("4095");
  EXPECT_EQ(ReadVariableNumber(script.engine()), 4095);
  script.SetScript("%0");
  EXPECT_EQ(ReadVariableNumber(script.engine()), 5);
  ExpectErrors(script,
               {{"4096", "错误", "变量编号4096超出范围（0～4095）。"},
                {"-1", "错误", "变量编号-1超出范围（0～4095）。"}},
               ReadVariableNumber);
  // The smallest integer checks that the number is printed in full, with its sign.
  EXPECT_EQ(CatchScriptError([&] { CheckVariableNumber(script.engine(), INT_MIN); }),
            Fault("错误", "变量编号-2147483648超出范围（0～4095）。"));
}

TEST_F(ReaderTest, ParsesColours) {
  EXPECT_EQ(ParseColour(script.engine(), "75fe1b"), 0x75fe1b);
  EXPECT_EQ(ParseColour(script.engine(), "FFffFF"), 0xffffff);
  EXPECT_EQ(ParseColour(script.engine(), "000000"), 0);
  // Exactly six hexadecimal digits are accepted, in either case and without the leading #. "
  // 75fe1" and "-12345" are six characters long, so checking the length alone, or a number parser
  // that skips blanks and takes signs, would let them through.
  for (const char* bad : {"75fe1g", "75fe1", "", " 75fe1", "-12345"}) {
    EXPECT_EQ(CatchScriptError([&] { ParseColour(script.engine(), bad); }),
              Fault("语法错误", "色彩指定错误。请使用跟网页相同的格式（例：#75fe1b）指定色彩。"))
        << bad;
  }
}

}  // namespace
}  // namespace korv
