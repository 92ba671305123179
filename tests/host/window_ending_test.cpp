// The ends of a windowed run other than the close button, on a real X server (Xvfb with a
// small window manager): signals, `make run`, the window destroyed from outside, a script
// error, and the lock that keeps two runs of one game apart. Each ends in order (the
// variables printed, the global data written) with its exit status.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/window_tools.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::HaveTool;
using korv::test::ReadFile;

TEST(WindowEnding, SignalsTheDesktopErrorsAndTheLockEndRunsInOrder) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "make", "pgrep"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";

  std::string pattern = (fs::temp_directory_path() / "korv-ending-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path work = pattern, out = work / "out";
  fs::create_directories(out);
  const fs::path host = fs::path(KORV_TEST_GAMES).parent_path() / "host";
  const fs::path top = host.parent_path().parent_path();
  const fs::path build = fs::path(KORV_BINARY).parent_path();
  const std::string command =
      "flock /tmp/korv-xvfb.lock timeout 200 xvfb-run -a -s '-screen 0 1024x768x24' bash '" +
      (host / "ending_window.sh").string() + "' '" + KORV_BINARY + "' '" + top.string() + "' '" +
      build.string() + "' '" + work.string() + "' '" + out.string() + "' >'" +
      (out / "driver.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(out / "driver.log");
  EXPECT_FALSE(fs::exists(out / "failure")) << ReadFile(out / "failure");

  struct Case {
    const char* name;
    const char* game;  // its folder, where the global data is written
    const char* status;
    bool variables;  // run with --dump-vars: the shut-down came back and printed them
  };
  for (const Case& c :
       {Case{"sigINT", "sigINT", "0\n", true}, Case{"sigTERM", "sigTERM", "0\n", true},
        Case{"box", "box", "0\n", true}, Case{"make", "make", "0\n", false},
        Case{"destroyed", "destroyed", "0\n", true}, Case{"error", "error", "1\n", true},
        Case{"again", nullptr, "2\n", false}, Case{"second", "second", "0\n", true},
        Case{"first", "first", "0\n", true}}) {
    SCOPED_TRACE(c.name);
    const std::string stderrText = ReadFile(out / (std::string(c.name) + ".stderr"));
    EXPECT_EQ(ReadFile(out / (std::string(c.name) + ".status")), c.status) << stderrText;
    if (c.variables) EXPECT_EQ(ReadFile(out / (std::string(c.name) + ".stdout")), "%5=7\n%200=9\n");
    if (c.game) EXPECT_TRUE(fs::exists(work / c.game / "gloval.sav"));
    EXPECT_EQ(stderrText.find("Gtk-CRITICAL"), std::string::npos) << stderrText;
  }
  // One lock a game folder, in the runtime folder.
  std::istringstream locks(ReadFile(out / "locks"));
  int count = 0;
  for (std::string name; std::getline(locks, name);) {
    EXPECT_EQ(name.rfind("game-", 0), 0u) << name;
    ++count;
  }
  EXPECT_GE(count, 2);
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
