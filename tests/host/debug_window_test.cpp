// The debug window on a real X server (Xvfb with a small window manager): createdebugwindow
// opens a window of its own with the caption "除错窗口", its left edge at the game window's
// and its top the screen's height and 40 pixels under the game window's top; the driver
// photographs the screen (screen.png), then ticks the step box and unticks it again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/window_tools.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::HaveTool;
using korv::test::ReadFile;

// Where the script opens it: in the game, or in the definition block, before the game window
// is on the screen (it then shows with the game window).
struct Opening {
  const char* name;
  const char* definitionBlock;
  const char* start;
};
const Opening kOpenings[] = {{"InTheGame", "", "createdebugwindow\n"},
                             {"InTheDefinitionBlock", "createdebugwindow\n", ""}};

class DebugWindowOnScreen : public testing::TestWithParam<Opening> {};

TEST_P(DebugWindowOnScreen, OpensUnderTheGameWindowAndItsStepBoxStopsAfterACommand) {
  for (const char* tool :
       {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "wmctrl", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  const korv::test::WindowTestFolders work;
  const fs::path &game = work.game, &out = work.out;
  // A 320 x 240 game, so that the debug window fits under it on the screen.
  std::ofstream(game / "0.txt") << ";mode320\n*define\n"
                                << GetParam().definitionBlock << "game\n*start\nbg \"#004080\",1\n"
                                << GetParam().start
                                << "mov %3,7\n*idle\nmov %1,%3\nwait 1000\ngoto *idle\n";
  ASSERT_EQ(korv::test::RunWindowDriver("debug_window.sh", work.path(), game, out, 1280, 1024, 120),
            0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");
  EXPECT_TRUE(fs::exists(out / "screen.png"));
  // Counted by the client areas.
  const std::string window = ReadFile(out / "window"), debug = ReadFile(out / "debug");
  const int gameLeft = korv::test::XwininfoField(window, "Absolute upper-left X:");
  const int gameBottom = korv::test::XwininfoField(window, "Absolute upper-left Y:") +
                         korv::test::XwininfoField(window, "Height:");
  const int debugTop = korv::test::XwininfoField(debug, "Absolute upper-left Y:");
  EXPECT_EQ(korv::test::XwininfoField(debug, "Absolute upper-left X:"), gameLeft)
      << window << debug;
  EXPECT_EQ(debugTop - gameBottom, 40) << window << debug;
  // The ticked box stops the game after a command; unticked while that box is up (the debug
  // window takes clicks then), the game goes on without stopping again.
  EXPECT_NE(ReadFile(out / "step"), "\n") << "no step box";
  EXPECT_TRUE(fs::exists(out / "step.png"));
  EXPECT_EQ(ReadFile(out / "after"), "") << "the step box came again after the untick";
}

INSTANTIATE_TEST_SUITE_P(Opened, DebugWindowOnScreen, testing::ValuesIn(kOpenings),
                         [](const testing::TestParamInfo<Opening>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
