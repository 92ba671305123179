// The engine's dialogs on a real X server (Xvfb with a small window manager): a text typed
// into inputstr's dialog reaches the variable, the volume and save dialogs open over the
// game window with their titles, photographed, textfield's entry lies over the picture, and
// the text-speed dialog opens from the game's menu bar.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr std::uint32_t kDesktop = 0x3366CC;

using korv::test::HaveTool;
using korv::test::ReadFile;

struct Box {
  int x = -1, y = -1, width = -1, height = -1;
};

// Where xwininfo saw a window.
Box ReadBox(const fs::path& path) {
  const std::string info = ReadFile(path);
  using korv::test::XwininfoField;
  return {XwininfoField(info, "Absolute upper-left X:"),
          XwininfoField(info, "Absolute upper-left Y:"), XwininfoField(info, "Width:"),
          XwininfoField(info, "Height:")};
}

// A dialog is on the screen: inside its box the desktop's colour is gone, and something
// differs from the dialog's own background.
void ExpectDialogShown(const fs::path& out, const std::string& name) {
  const Photo photo = ReadPpm(out / (name + ".ppm"));
  ASSERT_EQ(photo.width, kScreenWidth) << name;
  const Box box = ReadBox(out / (name + ".window"));
  ASSERT_GT(box.width, 40) << name;
  ASSERT_GT(box.height, 20) << name;
  const std::uint32_t background = photo.At(box.x + 2, box.y + 2);
  bool drawn = false;
  for (int y = box.y; y < box.y + box.height; y += 2)
    for (int x = box.x; x < box.x + box.width; x += 2) {
      EXPECT_NE(photo.At(x, y), kDesktop) << name << " at " << x << "," << y;
      drawn = drawn || photo.At(x, y) != background;
      if (photo.At(x, y) == kDesktop) return;
    }
  EXPECT_TRUE(drawn) << name;
}

TEST(DialogWindow, InputTypedDialogsShownAndTheFieldOverThePicture) {
  for (const char* tool :
       {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "import", "wmctrl", "xsetroot"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";

  const korv::test::WindowTestFolders work;
  const fs::path &game = work.game, &out = work.out;
  std::ofstream(game / "0.txt", std::ios::binary) << korv::Utf8ToCp936(
      "*define\nresetmenu\ninsertmenu \"文字速度\",textspeed\ngame\n*start\ninputstr "
      "$1,\"你的名字？\",20,0\ncaption $1\n"
      "menu_dwavvol\ncaption \"volume closed\"\nsystemcall savedlg\ncaption \"save closed\"\n"
      "bg #336699,1\nmov $2,\"field\"\ntextfield $2,100,100,300,131,12,24,0\ngetret %3\n"
      "caption $2\n"
      "*idle\nwait 50\ngoto *idle\n");

  ASSERT_EQ(korv::test::RunWindowDriver("dialog_window.sh", work.path(), game, out, kScreenWidth,
                                        kScreenHeight, 120),
            0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");

  ExpectDialogShown(out, "input");
  ExpectDialogShown(out, "volume");
  ExpectDialogShown(out, "save");
  ExpectDialogShown(out, "speed");
  // Closed at once: the slider's start, the default speed of 20 ms a character.
  EXPECT_NE(ReadFile(out / "transcript").find("dialog: 文字显示设定\nanswered: 20\n"),
            std::string::npos)
      << ReadFile(out / "transcript");

  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");
  // The entry lies over the picture where the script put it: white on the blue picture.
  const Photo field = ReadPpm(out / "field.ppm");
  ASSERT_EQ(field.width, kScreenWidth);
  const int left = kScreenWidth / 2 - 320, top = kScreenHeight / 2 - 240;
  EXPECT_EQ(field.At(left + 50, top + 50), 0x336699u);
  EXPECT_EQ(field.At(left + 290, top + 125), 0xFFFFFFu);
  EXPECT_EQ(field.At(left + 310, top + 115), 0x336699u);
  EXPECT_EQ(ReadFile(out / "stdout"), "%3=1\n$1=Taro\n$2=fieldab\n");
}

}  // namespace
