// The pointer warp in a real window on Xvfb: movemousecursor puts the desktop's pointer on
// the game's button, and a click there without moving (xdotool) ends the button wait with
// that button.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "host/window_tools.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::HaveTool;
using korv::test::ReadFile;

TEST(PointerWindow, MovemousecursorPutsThePointerOnTheButtonThatTheNextClickHits) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "wmctrl"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  const korv::test::WindowTestFolders work;
  const fs::path &game = work.game, &out = work.out;
  std::ofstream(game / "0.txt") << "*define\ngame\n*start\nbtndef \"\"\n"
                                   "btn 7,300,200,40,40,0,0\nwait 2000\n"
                                   "movemousecursor 320,220\nbtnwait2 %1\n"
                                   "itoa $1,%1\ncaption \"button \"+$1\n*idle\nwait 1000\n"
                                   "goto *idle\n";
  ASSERT_EQ(
      korv::test::RunWindowDriver("pointer_window.sh", work.path(), game, out, 1280, 1024, 120), 0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "caption"), "button 7\n");
  // Where the pointer stood, against the client area's corner (which holds the picture).
  const std::string pointer = ReadFile(out / "pointer"), window = ReadFile(out / "window");
  const int left = korv::test::XwininfoField(window, "Absolute upper-left X:"),
            top = korv::test::XwininfoField(window, "Absolute upper-left Y:");
  const int height = korv::test::XwininfoField(window, "Height:");
  EXPECT_EQ(korv::test::XwininfoField(pointer, "X=") - left, 320) << pointer << window;
  // The picture is the bottom of the client area (a menu bar may stand above it).
  EXPECT_EQ(korv::test::XwininfoField(pointer, "Y=") - (top + height - 480), 220)
      << pointer << window;
}

}  // namespace
