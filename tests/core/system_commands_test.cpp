// System services: caption, date and time, the registry file, profile files, message boxes,
// started programs and opened documents.
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

TEST(SystemTest, CaptionIsRecorded) {
  const GameResult result = RunScript(GameWithStart("caption \"标题 \"+\"x\""));
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("caption: 标题 x\n"), std::string::npos) << result.transcript;
}

TEST(SystemTest, DateAndTimeAreLocal) {
  const GameResult result =
      RunScript(GameWithStart("mov %1,10\ndate %%1,%11,%1+2\ntime %20,%21,%22"));
  ASSERT_EQ(result.status, 0) << result.transcript;
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  EXPECT_EQ(result.num[10], (parts.tm_year + 1900) % 100);
  EXPECT_GE(result.num[11], 1);
  EXPECT_LE(result.num[11], 12);
  EXPECT_GE(result.num[3], 1);  // "%1+2" names %3: the whole expression is the number
  EXPECT_LE(result.num[3], 31);
  EXPECT_LE(result.num[20], 23);
  EXPECT_LE(result.num[21], 59);
  EXPECT_LE(result.num[22], 60);
}

TEST(SystemTest, RegistryFile) {
  GameFolder folder;
  folder.WriteText("registry.txt",
                   "; values the game reads\n"
                   "Software\\Maker\\Game / InstallDir = C:\\Games\\中文\r\n"
                   "software/maker/game / Empty =\n"
                   "Software\\Maker\\Game / Long = " +
                       std::string(300, 'a') + "\n");
  folder.WriteText(
      "0.txt", GameWithStart("getreg $1,\"SOFTWARE\\maker\\Game\",\"installdir\"\nmov $2,\"x\"\n"
                             "getreg $2,\"Software\\Maker\",\"InstallDir\"\ngetreg "
                             "$3,\"Software\\Maker\\Game\",\"Long\""));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[1], "C:\\Games\\中文");
  EXPECT_EQ(result.str[2], "");
  EXPECT_EQ(result.str[3], std::string(255, 'a'));
}

TEST(SystemTest, ProfileFiles) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "conf");
  folder.WriteText("game.ini",
                   "stray line\nkey=before any section\n[Main]\n; a comment\nName = \"中文 名\" \n"
                   "Size=12\nsize=13\n[Other]\nLong=" +
                       std::string(300, 'b') + "\n");
  folder.WriteText("conf/sub.ini", "[s]\nk=v\n");
  folder.WriteText(
      "0.txt",
      GameWithStart(
          "getini $1,\"game.ini\",\"main\",\"NAME\"\ngetini $2,\"GAME.INI\",\"Main\",\"size\"\n"
          "mov $3,\"x\"\ngetini $3,\"game.ini\",\"Main\",\"none\"\n"
          "getini $4,\"game.ini\",\"other\",\"long\"\ngetini $5,\"conf\\sub.ini\",\"s\",\"k\"\n"
          "mov $6,\"x\"\ngetini $6,\"absent.ini\",\"s\",\"k\""));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[1], "中文 名");
  EXPECT_EQ(result.str[2], "12");
  EXPECT_EQ(result.str[3], "");
  EXPECT_EQ(result.str[4], std::string(255, 'b'));
  EXPECT_EQ(result.str[5], "v");
  EXPECT_EQ(result.str[6], "");
}

TEST(SystemTest, MessageBoxesTakeTheirAnswerFromTheInput) {
  const GameResult result = RunScript(
      GameWithStart(
          "mesbox \"text\",\"title\"\nyesnobox %1,\"q1\",\"t1\"\nyesnobox %2,\"q2\",\"t2\"\n"
          "okcancelbox %3,\"q3\",\"t3\"\nokcancelbox %4,\"q4\",\"t4\""),
      "key Return\nkey Escape\nkey Return\nkey Escape\n");
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_NE(result.transcript.find("mesbox: title: text\nmesbox: t1: q1\n"), std::string::npos)
      << result.transcript;
  EXPECT_EQ(result.num[1], 1);
  EXPECT_EQ(result.num[2], 0);
  EXPECT_EQ(result.num[3], 1);
  EXPECT_EQ(result.num[4], 0);
}

TEST(SystemTest, QuestionWithoutInputEndsTheRun) {
  const GameResult result = RunScript(GameWithStart("yesnobox %1,\"q\",\"t\""));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("input exhausted"), std::string::npos) << result.transcript;
}

// A helper program: a shell script the game starts by name, which writes its arguments and
// then answers (or not).
void WriteProgram(const GameFolder& folder, const std::string& name, const std::string& body) {
  folder.WriteBytes(name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(folder.path() / name, std::filesystem::perms::owner_all);
}

TEST(SystemTest, WinexecSplitsArgumentsAndWaitsForTheProgram) {
  GameFolder folder;
  WriteProgram(folder, "tool", "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
  // Script text cannot hold a double quote; a command line with quotes comes from a file.
  folder.WriteBytes("line.txt", "tool.exe \"a b\" c\\\"d");
  folder.WriteText(
      "0.txt", GameWithStart("readfile $2,\"line.txt\"\nwinexec $2,1\nreadfile $1,\"args.txt\""));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[1], "[a b]\n[c\"d]\n");
  EXPECT_NE(result.transcript.find("winexec: tool.exe \"a b\" c\\\"d\n"), std::string::npos)
      << result.transcript;
}

TEST(SystemTest, WinexecAnswerQuitEndsTheEngine) {
  GameFolder folder;
  WriteProgram(folder, "quitter", "echo quit > \"$KORV_ANSWER\"\nsleep 5\n");
  folder.WriteText("0.txt", GameWithStart("winexec \"quitter\",1\nmov %1,1"));
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 0);
  EXPECT_EQ(result.transcript.find("\nend\n"), std::string::npos) << result.transcript;
}

TEST(SystemTest, WinexecAnswerContinueEndsTheWait) {
  GameFolder folder;
  WriteProgram(folder, "goon", "echo continue > \"$KORV_ANSWER\"\nsleep 2\n");
  folder.WriteText("0.txt", GameWithStart("winexec \"goon\",1\nmov %1,1"));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 1);
}

TEST(SystemTest, WinexecOfAMissingProgramGoesOn) {
  const GameResult result =
      RunScript(GameWithStart("winexec \"no-such-program.exe /x\",1\nmov %1,1"));
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 1);
}

TEST(SystemTest, ShellIsRecorded) {
  const GameResult result = RunScript(GameWithStart("shell \"http://example.org/\""));
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("shell: http://example.org/\n"), std::string::npos)
      << result.transcript;
}

TEST(SystemTest, ChkdbgAndTestfunc) {
  GameFolder folder;
  folder.WriteBytes("27400274", "");
  folder.WriteText("0.txt", GameWithStart("chkdbg %1\ntestfunc"));
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.num[1], 1);
  EXPECT_NE(result.transcript.find("error: 1000: 499\n"), std::string::npos) << result.transcript;
}

class SystemErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

TEST_P(SystemErrorTest, StopsWithCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  const GameResult result = RunScript(GameWithStart(c.script));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\n"), std::string::npos)
      << result.transcript;
}

const ScriptErrorCase kErrorCases[] = {
    {"DateFirst", "date $1,%2,%3", "语法错误: date的第一自变量为数字变量。"},
    {"DateSecond", "date %1,$2,%3", "语法错误: date的第二自变量为数字变量。"},
    {"DateThird", "date %1,%2,3", "语法错误: date的第三自变量为数字变量。"},
    {"TimeFirst", "time 1,%2,%3", "语法错误: time的第一自变量为数字变量。"},
    {"TimeSecond", "time %1,2,%3", "语法错误: time的第二自变量为数字变量。"},
    {"TimeThird", "time %1,%2,$3", "语法错误: time的第三自变量为数字变量。"},
    {"Getreg", "getreg %1,\"a\",\"b\"", "语法错误: getreg的第一自变量为文字变量。"},
    {"Getini", "getini %1,\"a\",\"b\",\"c\"", "语法错误: getini的第一自变量为文字变量。"},
    {"Yesnobox", "yesnobox $1,\"a\",\"b\"", "语法错误: yesnobox的自变量为数字变量。"},
    {"Okcancelbox", "okcancelbox $1,\"a\",\"b\"", "语法错误: okcancelbox的自变量为数字变量。"},
    {"Chkdbg", "chkdbg $1", "语法错误: chkdbg的第一自变量为数字变量。"},
};
INSTANTIATE_TEST_SUITE_P(Commands, SystemErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::test
