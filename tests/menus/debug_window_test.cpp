// The debug window's log file and its bounded view, run in this process so that the test sees
// the file and the window's text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/game_run.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the game of folder and returns what the debug window shows at the end (code page 936).
std::string RunForDebugText(const GameFolder& folder, int& status) {
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  status = RunGame(backend.platform(), {});
  return backend.DebugText();
}

TEST(DebugWindow, DebuglogWritesEachTraceLineWithCrLf) {
  GameFolder folder;
  folder.WriteText("0.txt",
                   "*define\ngame\n*start\nmov %3,7\nmov $2,\"门\"\ncreatedebugwindow\n"
                   "debuglog 1\nmov %1,%3\nmov $1,$2\ndebuglog 0\nmov %2,%3\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0);
  // From the statement after debuglog 1 until debuglog 0 has been traced.
  EXPECT_EQ(Cp936ToUtf8(ReadBytes(folder.path() / "debuglog.txt")),
            "0.txt line:8 命令:mov\r\n> mov %1,%3\r\n数字变量%3的存取是：值7\r\n"
            "0.txt line:9 命令:mov\r\n> mov $1,$2\r\n文字变量$2的存取是：值\"门\"\r\n"
            "0.txt line:10 命令:debuglog\r\n> debuglog 0\r\n");
}

TEST(DebugWindow, ALogThatCannotBeOpenedIsSkipped) {
  GameFolder folder;
  fs::create_directory(folder.path() / "debuglog.txt");
  folder.WriteText("0.txt",
                   "*define\ngame\n*start\ncreatedebugwindow\ndebuglog 1\nmov %1,%2\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("debug: 数字变量%2的存取是：值0"), std::string::npos);
}

TEST(DebugWindow, TheViewKeepsTheStatementAndTheLatestValuesTheLogEverything) {
  // One statement reading %2 eighty times: a script line of 248 bytes and 80 value lines;
  // the text line after it waits, so the view still shows that statement at the end.
  std::string sum = "%2";
  for (int i = 1; i < 80; ++i) sum += "+%2";
  GameFolder folder;
  folder.WriteText("0.txt",
                   "*define\ngame\n*start\nmov %2,5\ncreatedebugwindow\ndebuglog 1\n"
                   "mov %1," +
                       sum + "\n一@\n");
  int status = -1;
  const std::string shown = RunForDebugText(folder, status);
  EXPECT_EQ(status, 0);
  EXPECT_LE(shown.size(), 1000u);
  const std::string value = Utf8ToCp936("数字变量%2的存取是：值5");
  const std::string line = "> mov %1," + sum;
  // The long line cut to 197 bytes and marked; the newest value line last.
  EXPECT_EQ(shown.rfind("0.txt line:7 " + Utf8ToCp936("命令") + ":mov\r\n" + line.substr(0, 197) +
                            "...\r\n" + value + "\r\n",
                        0),
            0u);
  EXPECT_EQ(shown.substr(shown.size() - value.size()), value);
  const auto count = [&](const std::string& text) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = text.find(value + "\r\n", at)) != std::string::npos; ++at)
      ++found;
    return found;
  };
  EXPECT_LT(count(shown + "\r\n"), 80u);
  const std::string log = ReadBytes(folder.path() / "debuglog.txt");
  EXPECT_NE(log.find(line + "\r\n"), std::string::npos);
  EXPECT_EQ(count(log), 80u);
}

}  // namespace
}  // namespace korv::test
