// The author tool end to end: create, list, verify and extract, for both archive formats,
// and the engine reading what it made.
#include <fstream>

#include <gtest/gtest.h>

#include "archive/archive_fixture.h"
#include "graphics/image_loader.h"
#include "support/read_file.h"
#include "support/run_command.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Runs the korv-archive program through the shell and checks what it prints, its exit status and
// the files it leaves. ToolPath looks for it in a tools folder beside the engine binary, RunTool
// runs it inside a given folder, and each test skips when it has not been built. Two tests then
// let the engine read an archive the tool made; the file listing is refreshed before that, since
// the tool writes from another process.
fs::path ToolPath() { return fs::path(KORV_BINARY).parent_path() / "tools" / "korv-archive"; }

// Runs the tool in a folder; its standard output and exit status.
std::pair<int, std::string> RunTool(const fs::path& folder, const std::string& arguments) {
  // Error output is merged into the returned text, so the tests can look there for messages such
  // as "refused". The arguments go in unquoted for the shell to split.
  const std::string command =
      "cd '" + folder.string() + "' && '" + ToolPath().string() + "' " + arguments + " 2>&1";
  return RunCommand(command);
}

using korv::test::ReadFile;

class ArchiveTool : public ArchiveFixture {};

TEST_F(ArchiveTool, PacksAGameTheEngineReads) {
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "korv-archive not built";
  const fs::path game = nullPlatform().gameFolder();
  const Surface truecolour = Noise(31, 9, 4), pattern = Pattern(12, 5);
  WriteFile(game / "src/cg/a.bmp", BmpBytes(truecolour));
  WriteFile(game / "src/cg/b.bmp", BmpBytes(pattern));
  WriteFile(game / "src/script.txt", std::string(3000, 'z') + "end");
  // a.bmp comes before either method option and is packed as spb, while --lzss and --stored choose
  // the method for b.bmp and the script.
  auto [status, out] = RunTool(
      game / "src", "create ../arc.kpa --skip 1 cg/a.bmp --lzss cg/b.bmp --stored script.txt");
  ASSERT_EQ(status, 0) << out;
  std::tie(status, out) = RunTool(game, "list arc.kpa --skip 1");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("spb"), std::string::npos) << out;
  EXPECT_NE(out.find("lzss"), std::string::npos) << out;
  // The file was given as cg/b.bmp, but the archive lists it with a backslash.
  EXPECT_NE(out.find("cg\\b.bmp"), std::string::npos) << out;
  std::tie(status, out) = RunTool(game, "verify arc.kpa --skip 1");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("3 entries, 0 bad"), std::string::npos) << out;
  std::tie(status, out) = RunTool(game, "extract arc.kpa out --skip 1");
  ASSERT_EQ(status, 0) << out;
  // The bytes of a.bmp are not compared here; its pixels are checked through the engine below.
  EXPECT_EQ(ReadFile(game / "out/cg/b.bmp"), BmpBytes(pattern));
  EXPECT_EQ(ReadFile(game / "out/script.txt"), std::string(3000, 'z') + "end");

  nullPlatform().files().Refresh();
  settings().enabled = true;
  // Has to agree with the --skip 1 the archive was made with.
  settings().oneLeadingByte = true;
  BuildArchiveIndex(engine());
  Surface a, b;
  ASSERT_TRUE(LoadTaggedImage(engine(), a, ":c;CG\\A.BMP"));
  EXPECT_EQ(a.pixels, truecolour.pixels);
  ASSERT_TRUE(LoadTaggedImage(engine(), b, ":c;cg/b.bmp"));
  EXPECT_EQ(b.pixels, pattern.pixels);
  const auto extracted = ExtractResource(engine(), "script.txt");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(ReadFile(*extracted), std::string(3000, 'z') + "end");
}

TEST_F(ArchiveTool, SecondFormatAndRefusedNames) {
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "korv-archive not built";
  const fs::path game = nullPlatform().gameFolder();
  WriteFile(game / "v/one.wav", "RIFF....");
  auto [status, out] = RunTool(game, "create data.vex --simple v/one.wav");
  ASSERT_EQ(status, 0) << out;
  std::tie(status, out) = RunTool(game, "list data.vex --simple");
  EXPECT_NE(out.find("v\\one.wav"), std::string::npos) << out;
  nullPlatform().files().Refresh();
  settings().plugins = {"data.vex|vexunarc.dll"};
  const auto path = ExtractResource(engine(), "v/one.wav");
  ASSERT_TRUE(path);
  EXPECT_EQ(ReadFile(*path), "RIFF....");
  // An archive whose names climb out is unpacked without them.
  Write("evil.kpa", BuildKpaArchive({Stored("..\\..\\escape.txt", "x"), Stored("ok.txt", "y")}));
  std::tie(status, out) = RunTool(game, "extract evil.kpa inner");
  EXPECT_NE(out.find("refused"), std::string::npos) << out;
  // From the inner folder the two .. steps lead first to the game folder and then to its parent,
  // so that is where the file would appear.
  EXPECT_FALSE(fs::exists(game.parent_path() / "escape.txt"));
  EXPECT_EQ(ReadFile(game / "inner/ok.txt"), "y");
}

TEST_F(ArchiveTool, ExtractsIntoTheCurrentFolderAndIntoANewOne) {
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "korv-archive not built";
  const fs::path game = nullPlatform().gameFolder();
  Write("top.kpa", BuildKpaArchive({Stored("top.txt", "t"), Stored("sub\\deep.txt", "d")}));
  for (const char* into : {".", "fresh/inner", "./"}) {
    const fs::path base = game / "here";
    // Emptied each round, or the files left by the "." round would satisfy the checks for "./",
    // which names the same folder.
    fs::remove_all(base);
    fs::create_directories(base);
    auto [status, out] = RunTool(base, std::string("extract ../top.kpa ") + into);
    ASSERT_EQ(status, 0) << into << ": " << out;
    EXPECT_NE(out.find("2 entries extracted"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(base / into / "top.txt"), "t") << into;
    EXPECT_EQ(ReadFile(base / into / "sub/deep.txt"), "d") << into;
  }
  // A folder that cannot be made is a message and a failing status, not an abort.
  WriteFile(game / "blocker", "file");
  // blocker is a regular file, so no folder can be created beneath it.
  auto [status, out] = RunTool(game, "extract top.kpa blocker/inner");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
}

}  // namespace
}  // namespace korv::test
