// korvscramble packs UTF-8 script files as code page 936 and names the place of a character
// the code page cannot hold.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "script/script_keys.h"
#include "support/game_run.h"
#include "support/read_file.h"
#include "support/run_command.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// The tool is expected in the tools folder beside the game binary; the tests skip themselves when
// it was not built.
fs::path ToolPath() { return fs::path(KORV_BINARY).parent_path() / "tools" / "korvscramble"; }

// Runs the tool inside the folder, so the arguments can be bare file names, and merges its error
// output into the returned text, where the second test looks for the message.
std::pair<int, std::string> RunTool(const fs::path& folder, const std::string& arguments) {
  const std::string command =
      "cd '" + folder.string() + "' && '" + ToolPath().string() + "' " + arguments + " 2>&1";
  return RunCommand(command);
}

using korv::test::ReadFile;

TEST(Korvscramble, PacksUtf8FilesAsCodePage936) {
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "korvscramble not built";
  GameFolder folder;
  folder.WriteBytes("a.txt", "\xEF\xBB\xBF*define\r\ngame\r\n");
  folder.WriteBytes("b.txt", "*start\n\xC3\xC5\\\nend\n");  // code page 936 already
  folder.WriteBytes("c.txt", "\xEF\xBB\xBF;\xE9\x97\xA8\n");
  // The first and third files carry a UTF-8 mark and are converted; the second has none and its
  // bytes must pass unchanged.
  auto [status, out] = RunTool(folder.path(), "pack korvtext.zat a.txt b.txt c.txt");
  ASSERT_EQ(status, 0) << out;
  std::string plain = ReadFile(folder.path() / "korvtext.zat");
  // XOR with the same key undoes itself, so this recovers the packed text.
  for (char& c : plain) c = static_cast<char>(c ^ kZatScriptKey);
  // The marks are gone, CR LF has become LF, and the files are joined in argument order.
  EXPECT_EQ(plain, "*define\ngame\n*start\n\xC3\xC5\\\nend\n;\xC3\xC5\n");
}

TEST(Korvscramble, NamesTheCharacterTheCodePageCannotHold) {
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "korvscramble not built";
  GameFolder folder;
  folder.WriteBytes("a.txt", "\xEF\xBB\xBF*define\ngame\n;ab\xF0\x9F\x98\x80\n");
  auto [status, out] = RunTool(folder.path(), "pack korvtext.zat a.txt");
  EXPECT_EQ(status, 1);
  // Line and column count from 1: the character follows ";ab" on the third line, hence 3:4.
  EXPECT_NE(out.find("a.txt:3:4: error:"), std::string::npos) << out;
  // A failed pack must not leave an archive behind.
  EXPECT_FALSE(fs::exists(folder.path() / "korvtext.zat"));
}

}  // namespace
}  // namespace korv::test
