// The desktop window on a real X server (Xvfb with a small window manager): the client area
// at the game's size and centred, the picture photographed, Alt+Return to full screen over
// the whole monitor, and the close button with a Yes ending the run in order.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/photo.h"
#include "host/window_tools.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::Photo;
using korv::test::ReadPpm;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kGameWidth = 640, kGameHeight = 480;

using korv::test::HaveTool;
using korv::test::ReadFile;

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
};

Geometry ReadGeometry(const fs::path& path) {
  Geometry g;
  std::istringstream(ReadFile(path)) >> g.x >> g.y >> g.width >> g.height;
  return g;
}

TEST(RealWindow, WindowFullScreenAndOrderlyClose) {
  for (const char* tool :
       {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "import", "wmctrl", "xsetroot"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";

  const korv::test::WindowTestFolders work;
  const fs::path &game = work.game, &out = work.out;
  // A game that keeps its window open until it is closed, with one variable to show that
  // the run came back from the shut-down.
  std::ofstream(game / "0.txt") << "*define\ngame\n*start\nmov %5,7\n*idle\ngoto *idle\n";

  ASSERT_EQ(korv::test::RunWindowDriver("real_window.sh", work.path(), game, out, kScreenWidth,
                                        kScreenHeight, 120),
            0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");

  // Windowed: the picture is the game's screen, centred on the monitor, and the menu bar
  // sits above it in the client area.
  const Geometry windowed = ReadGeometry(out / "windowed.geometry");
  const Geometry window = ReadGeometry(out / "window.geometry");
  EXPECT_EQ(windowed.width, kGameWidth);
  EXPECT_EQ(windowed.height, kGameHeight);
  EXPECT_EQ(windowed.x, kScreenWidth / 2 - kGameWidth / 2);
  EXPECT_EQ(windowed.y, kScreenHeight / 2 - kGameHeight / 2);
  const int menuHeight = window.height - kGameHeight;
  EXPECT_GT(menuHeight, 10);
  EXPECT_LT(menuHeight, 60);
  EXPECT_EQ(window.y + menuHeight, windowed.y);
  EXPECT_NE(
      ReadFile(out / "windowed.xdotool").find("Geometry: 640x" + std::to_string(window.height)),
      std::string::npos);

  // The display frame of a new game is black; the desktop around it is not.
  const Photo before = ReadPpm(out / "windowed.ppm");
  ASSERT_EQ(before.width, kScreenWidth);
  ASSERT_EQ(before.height, kScreenHeight);
  const std::uint32_t desktop = 0x3366CC;
  for (auto [x, y] : {std::pair{0, 0},
                      {kGameWidth / 2, kGameHeight / 2},
                      {kGameWidth - 1, kGameHeight - 1},
                      {0, kGameHeight - 1}})
    EXPECT_EQ(before.At(windowed.x + x, windowed.y + y), 0u) << "picture at " << x << "," << y;
  EXPECT_EQ(before.At(10, 10), desktop);
  EXPECT_EQ(before.At(kScreenWidth - 10, kScreenHeight / 2), desktop);

  // Alt+Return: the window covers the monitor; picture and bars are black everywhere.
  const Geometry full = ReadGeometry(out / "full.geometry");
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, kScreenWidth);
  EXPECT_EQ(full.height, kScreenHeight);
  const Photo after = ReadPpm(out / "full.ppm");
  ASSERT_EQ(after.width, kScreenWidth);
  for (auto [x, y] : {std::pair{0, 0},
                      {10, 10},
                      {kScreenWidth - 1, kScreenHeight - 1},
                      {kScreenWidth / 2, kScreenHeight / 2},
                      {kScreenWidth - 10, 10},
                      {5, kScreenHeight - 5}})
    EXPECT_EQ(after.At(x, y), 0u) << "screen at " << x << "," << y;

  // Closed with Yes: the process is gone with status 0 after the whole shut-down, which
  // ends with the variables printed.
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "stdout"), "%5=7\n");
}

}  // namespace
