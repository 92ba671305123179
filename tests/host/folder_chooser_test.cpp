// korv started with no game and none in the current folder asks for the game's folder: the
// chosen folder's game runs, and a cancelled choice ends the program quietly.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/window_tools.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::HaveTool;
using korv::test::ReadFile;

TEST(FolderChooser, AChosenFolderRunsAndACancelEndsQuietly) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after the call.
  std::string pattern = (fs::temp_directory_path() / "korv-chooser-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path work = pattern, game = work / "game", out = work / "out";
  fs::create_directories(game);
  fs::create_directories(out);
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // driver starts. The game ends at once, which is why its transcript is just "end".
  std::ofstream(game / "0.txt") << "*define\ngame\n*start\nend\n";

  const fs::path script = fs::path(KORV_TEST_GAMES).parent_path() / "host" / "folder_chooser.sh";
  // flock makes runs sharing this lock file take turns; the 120 seconds start only once the lock
  // is held. The -a option lets xvfb-run pick a free display number.
  const std::string command = "flock /tmp/korv-xvfb.lock timeout 120 xvfb-run -a bash '" +
                              script.string() + "' '" + KORV_BINARY + "' '" + game.string() +
                              "' '" + out.string() + "' >'" + (out / "driver.log").string() +
                              "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(out / "driver.log");
  EXPECT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "chosen.status"), "0\n");
  EXPECT_EQ(ReadFile(out / "chosen.transcript"), "end\n");
  // Cancelling counts as a normal exit, with the same status as a finished game.
  EXPECT_EQ(ReadFile(out / "cancelled.status"), "0\n");
  fs::remove_all(work);
}

}  // namespace
