// Every fault of the interpreter loop and the control-flow commands ends the run with its
// caption and message, and the location of the faulty line.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

// Each entry of the table below becomes one test of its own, so a fault that is reported wrongly
// fails by name and does not stop the others.
class InterpreterErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

// GameWithStart wraps the script under test into a runnable game, so a table row holds just the
// lines that provoke the fault. The run must end with status 1 as well as print the record.
TEST_P(InterpreterErrorTest, ReportsCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script));
  EXPECT_EQ(result.status, 1);
  // The line break and "at:" after the record pin the end of the message, so a longer message with
  // the same beginning would fail. The line number itself is left open here.
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\nat: 0.txt line:"),
            std::string::npos)
      << result.transcript;
}

// Each row gives the test name, the script and the expected "caption: message". The overflow rows
// rely on frames that are never released: *again calls itself without a return, and the for row
// jumps back by goto before any next, so each pass adds a frame until the stack is full.
// NextOnReturnFrame and ReturnInsideFor put the wrong kind of frame on top, which must be refused
// just like an empty stack. UnderscoreUnknown shows that the leading underscore is dropped from
// the reported name.
const ScriptErrorCase kErrorCases[] = {
    {"MissingLabel", "goto *nowhere", "标签错误: 标签*nowhere不存在"},
    {"MissingLabelKeepsCase", "goto \"*NoWhere\"", "标签错误: 标签*NoWhere不存在"},
    {"LabelTextWithStar", "goto \"nowhere\"", "执行错误: 指定卷标名称时不需要在前面加上*符号。"},
    {"LabelExpected", "goto 5", "语法错误: 应该有卷标名称的地方没有标签名称。"},
    {"UnknownCommand", "frobnicate 1", "语法错误: 不正确的指令\"frobnicate\"。"},
    {"UnderscoreUnknown", "_frob", "语法错误: 不正确的指令\"frob\"。"},
    {"GosubOverflow", "*again\ngosub *again", "堆栈错误: 因为gosub的原因出现堆栈溢出。"},
    {"ForOverflow", "*again\nfor %1 = 1 to 2\ngoto *again",
     "堆栈错误: 因为for的原因出现堆栈溢出。"},
    {"ForWithoutPercent", "for 1 = 1 to 2",
     "语法错误: for文的写法错误。正确为 for %变量编号=数字 to 数字 (step 数字)。"},
    {"ForWithoutTo", "for %1 = 1 til 2",
     "语法错误: for文的写法错误。正确为 for %变量编号=数字 to 数字 (step 数字)。"},
    {"ForBadStep", "for %1 = 1 to 2 stop 1",
     "语法错误: for文的写法错误。正确为 for %变量编号=数字 to 数字 (step 数字)。"},
    {"NextWithoutFor", "next", "堆栈错误: next文和for文没有正确对应。"},
    {"NextOnReturnFrame", "gosub *s\n*s\nnext", "堆栈错误: next文和for文没有正确对应。"},
    {"BreakWithoutFor", "break", "堆栈错误: break文和for文没有正确对应。"},
    {"BadCondition", "if %1 # 2 end", "错误: if条件算式有错误。"},
    {"AliasStartingWithF", "if fname = 1 end", "错误: if条件算式有错误。"},
    {"ReturnWithoutGosub", "return", "堆栈错误: return和gosub文没有正确对应。"},
    {"ReturnInsideFor", "gosub *s\n*s\nfor %1 = 1 to 2\nreturn",
     "堆栈错误: 在for文中请勿使用return来离开循环。"},
    {"NoreturnWithoutGosub", "noreturn", "堆栈错误: noreturn文和gosub文没有正确对应。"},
    {"JumpfWithoutTilde", "jumpf", "错误: jumpf命令找不到~。"},
    {"JumpbWithoutTilde", "jumpb", "错误: jumpb命令找不到~。"},
    {"SkipPastEnd", "skip 200", "语法错误: SKIP超出了剧本的范围。"},
    {"SkipBeforeStart", "skip -20", "语法错误: SKIP超出了剧本的范围。"},
    {"DefsubUnderscore", "defsub _name", "错误: defsub子程序的第一个字不能使用_。"},
    {"GetretBadTarget", "getret 5", "语法错误: getret的第一自变量为数字／文字变量／数组。"},
    {"LabelexistBadTarget", "labelexist $1,*start", "错误: labelexist的第一自变量为数字变量。"},
    {"TrapBadArgument", "trap on", "错误: trap命令的参数为off或*标签名称或stop或resume。"},
    {"TimertrapBadArgument", "timertrap 5",
     "错误: timertrap命令的第一参数为off或*标签名称或stop或resume。"},
    {"LrTrapValueBadArgument", "lr_trap_value $1", "错误: getclick命令的自变量为数字变量。"},
    {"GetparamOutsideCall", "getparam %1", "错误: getparam指定有错误。"},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, InterpreterErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Faults whose script needs its own shape.
TEST(InterpreterErrors, TextInDefinitionBlock) {
  // The text stands on the second line of the script, which is why the location can be checked
  // exactly here.
  const GameResult result = RunScript("*define\n你好\ngame\n*start\nend\n");
  EXPECT_NE(result.transcript.find("error: 定义区块错误: *define区块里不能使用表示文。\n"
                                   "at: 0.txt line:2"),
            std::string::npos)
      << result.transcript;
}

TEST(InterpreterErrors, FchkInDefinitionBlock) {
  const GameResult result = RunScript("*define\nif fchk \"a\" game\ngame\n*start\nend\n");
  EXPECT_NE(result.transcript.find("error: 错误: fchk条件式不能使用在定义区块。"),
            std::string::npos);
}

TEST(InterpreterErrors, DuplicateLabelsDifferingInCase) {
  // Label names are compared without regard to case, so *Twice and *twice collide although neither
  // is ever jumped to.
  const GameResult result = RunScript("*define\ngame\n*start\n*Twice\n*twice\nend\n");
  EXPECT_NE(result.transcript.find("error: 错误: 标签*twice多重定义。"), std::string::npos);
}

TEST(InterpreterErrors, TenThousandAndOneLabels) {
  std::string script = "*define\ngame\n*start\nend\n";
  // *define and *start count too, so 9998 generated labels bring the total to 10000. They stand
  // behind end, which shows that labels are counted without being reached.
  for (int i = 0; i < 9998; ++i) script += "*l" + std::to_string(i) + "\n";
  EXPECT_EQ(RunScript(script).status, 0);  // 10000 labels fit
  // The same script grows by a single label, so nothing else can explain why the second run fails.
  script += "*onemore\n";
  EXPECT_NE(RunScript(script).transcript.find("error: 错误: 标签数超过5000。"), std::string::npos);
}

TEST(InterpreterErrors, RunningOffTheEnd) {
  // No end follows *start, so the run moves past the last line.
  const GameResult result = RunScript("*define\ngame\n*start\n");
  EXPECT_NE(result.transcript.find("error: 剧本错误: 已到达档案的底端。"), std::string::npos);
}

TEST(InterpreterErrors, NoScriptAtAll) {
  // The folder stays empty: the run must report the missing *define label and exit with 1.
  GameFolder folder;
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("error: 标签错误: 标签*define不存在"), std::string::npos);
}

TEST(InterpreterErrors, UserCommandOverflow) {
  // The routine *deep calls its own command and never returns, so the frames pile up as with
  // gosub, but the message must name defsub.
  const GameResult result = RunScript("*define\ndefsub deep\ngame\n*start\ndeep\n*deep\ndeep\n");
  EXPECT_NE(result.transcript.find("error: 堆栈错误: 因为defsub的原因出现堆栈溢出。"),
            std::string::npos);
}

TEST(InterpreterErrors, GetparamWantsVariables) {
  // The three runs share this head and pass the literal 5. The i and s forms need a variable from
  // the caller, so each refuses the literal with its own message, while x is no accepted form at
  // all.
  const std::string head = "*define\ndefsub f\ngame\n*start\n";
  EXPECT_NE(RunScript(head + "f 5\nend\n*f\ngetparam i%1\nreturn\n")
                .transcript.find("error: 错误: 应该有数字变量的地方没有数字变量。"),
            std::string::npos);
  EXPECT_NE(RunScript(head + "f 5\nend\n*f\ngetparam s%1\nreturn\n")
                .transcript.find("error: 错误: 应该有文字变量的地方没有文字变量。"),
            std::string::npos);
  EXPECT_NE(RunScript(head + "f 5\nend\n*f\ngetparam x%1\nreturn\n")
                .transcript.find("error: 错误: getparam指定有错误。"),
            std::string::npos);
}

TEST(InterpreterErrors, PretextRoutineThatNeverTakesItsTag) {
  // The routine *p returns at once without gettag, so the tag [Anna] is still pending when the
  // line is to be shown.
  const GameResult result =
      RunScript("*define\ngame\n*start\npretextgosub *p\n[Anna]你好\nend\n*p\nreturn\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("error: 错误: pretextgosub的子程序没有用gettag取得标签。"),
            std::string::npos);
}

TEST(InterpreterErrors, PretextTagWithoutClosingBracket) {
  // Here *p does not take the tag either, yet the unclosed bracket is the fault that must be
  // reported.
  const GameResult result =
      RunScript("*define\ngame\n*start\npretextgosub *p\n[Anna你好\nend\n*p\nreturn\n");
  EXPECT_NE(result.transcript.find("error: 错误: 表示文的标签没有以]结束。"), std::string::npos);
}

TEST(InterpreterErrors, LongTextLineIsRefused) {
  // The full-width digit makes the line a text line; a line starting with x would be read as a
  // command. With the 600 letters it is well over the 499 bytes allowed.
  const GameResult result = RunScript(GameWithStart("１" + std::string(600, 'x')));
  EXPECT_NE(result.transcript.find("error: 错误: 表示文过长（最大499字节）。"), std::string::npos);
}

}  // namespace
}  // namespace korv::test
