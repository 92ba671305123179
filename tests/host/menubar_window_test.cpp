// The menu bar on a real X server (Xvfb with a small window manager): the game's own bar
// above the picture, its first menu opened with a click and photographed over the picture,
// TEXTFAST in it picked with the keys, recorded as the headless "menu" line is, and taken by
// the engine (its mark set), and the menu gone again afterwards.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/photo.h"
#include "host/window_tools.h"
#include "platform/codepage.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::Photo;
using korv::test::ReadPpm;

using korv::test::HaveTool;
using korv::test::ReadFile;

TEST(MenuBarWindow, APickFromTheBarReachesTheEngine) {
  for (const char* tool :
       {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "import", "wmctrl", "xsetroot"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";

  const korv::test::WindowTestFolders work;
  const fs::path &game = work.game, &out = work.out;
  std::ofstream(game / "0.txt", std::ios::binary) << korv::Utf8ToCp936(
      "*define\nresetmenu\ninsertmenu \"结束\",end\ninsertmenu \"设定\",sub\n"
      "insertmenu \"快\",textfast,1\ninsertmenu \"中\",textmiddle,1\n"
      "insertmenu \"慢\",textslow,1\ngame\n*start\n*idle\nwait 50\ngoto *idle\n");

  ASSERT_EQ(
      korv::test::RunWindowDriver("menubar_window.sh", work.path(), game, out, 1280, 1024, 120), 0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");

  // The bar as the game built it, its marks in line with the settings; then the pick.
  const std::string transcript = ReadFile(out / "transcript");
  EXPECT_NE(transcript.find("menubar: 设定 [慢 | 中* | 快] | 结束\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("menu: TEXTFAST\nmenubar: 设定 [慢 | 中 | 快*] | 结束\n"),
            std::string::npos)
      << transcript;

  // The picture is black; the open menu lies over its top left corner, the menu bar above.
  int left = 0, top = 0, width = 0, height = 0, windowX = 0, windowY = 0;
  std::istringstream(ReadFile(out / "picture.geometry")) >> left >> top >> width >> height;
  std::istringstream(ReadFile(out / "window.origin")) >> windowX >> windowY;
  ASSERT_EQ(width, 640);
  ASSERT_GT(top, windowY);  // the bar takes the top of the client area
  const Photo open = ReadPpm(out / "open.ppm"), closed = ReadPpm(out / "closed.ppm");
  ASSERT_EQ(open.width, 1280);
  ASSERT_EQ(closed.width, 1280);
  int lit = 0;
  for (int y = top + 4; y < top + 60; y += 4)
    for (int x = left + 4; x < left + 60; x += 4) lit += open.At(x, y) != 0 ? 1 : 0;
  EXPECT_GT(lit, 100) << "no menu over the picture";
  EXPECT_NE(open.At(windowX + 5, (windowY + top) / 2), 0x3366CCu) << "no bar above the picture";
  for (int y = top + 4; y < top + 60; y += 8)
    for (int x = left + 4; x < left + 60; x += 8)
      EXPECT_EQ(closed.At(x, y), 0u) << "the menu is still open at " << x << "," << y;
}

}  // namespace
