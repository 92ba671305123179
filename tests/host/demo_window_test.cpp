// The demo in a real window on Xvfb, clicked through its first waits with xdotool and
// photographed: the picture must be the frame the headless run writes at the same wait.
// The one allowed difference is the animated wait cursor, which the headless frame shows
// before its first cell is drawn.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/window_tools.h"
#include "platform/picture_decoders.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

// The title's start button (it covers the middle of the picture), then the first line of the
// first page.
constexpr int kClicks = 2;
constexpr int kCursorLimit = 48;  // the wait cursor's cell is smaller than this

using korv::test::ReadFile;

using korv::test::HaveTool;
struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;  // rows top-down, red green blue
};

Rgb ReadPpm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Rgb picture;
  in >> magic >> picture.width >> picture.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0) return {};
  picture.bytes.resize(std::size_t(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.bytes.data()), std::streamsize(picture.bytes.size()));
  return in ? picture : Rgb{};
}

// The decoded PNG (blue-green-red rows, bottom-up) as top-down red-green-blue.
Rgb ReadFrame(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  const auto png = korv::DecodePng(data, [](int, int) { return true; });
  if (!png) return {};
  Rgb picture{png->width, png->height, {}};
  picture.bytes.resize(std::size_t(png->width) * png->height * 3);
  for (int y = 0; y < png->height; ++y) {
    const std::uint8_t* row = png->pixels.data() + std::size_t(png->height - 1 - y) * png->stride;
    for (int x = 0; x < png->width; ++x)
      for (int c = 0; c < 3; ++c)
        picture.bytes[(std::size_t(y) * png->width + x) * 3 + c] = row[x * 3 + 2 - c];
  }
  return picture;
}

TEST(DemoWindow, ThePhotographIsTheHeadlessFrameOfTheSameWait) {
  for (const char* tool :
       {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "import", "wmctrl"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  const korv::test::GameFolder work;
  const fs::path demo = fs::path(KORV_TEST_GAMES).parent_path().parent_path() / "demo";
  const fs::path windowGame = work.path() / "window", headlessGame = work.path() / "headless",
                 out = work.path() / "out", frames = work.path() / "frames";
  // Each run plays in its own copy: a run writes its kept files into the game folder.
  fs::copy(demo, windowGame, fs::copy_options::recursive);
  fs::copy(demo, headlessGame, fs::copy_options::recursive);
  fs::create_directories(out);

  std::string clicks = "move 400 300\n";
  for (int i = 0; i < kClicks; ++i) clicks += "click\n";
  std::ofstream(work.path() / "input.txt") << clicks;
  const std::string headless = std::string(KORV_BINARY) + " --headless --input '" +
                               (work.path() / "input.txt").string() + "' --frames '" +
                               frames.string() + "' '" + headlessGame.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(headless.c_str()), 0);

  ASSERT_EQ(korv::test::RunWindowDriver("play_window.sh", work.path(), windowGame, out, 1280, 1024,
                                        180, std::to_string(kClicks) + " 4"),
            0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");

  // The last frame: the wait the window was photographed in.
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(frames)) written.push_back(entry.path());
  ASSERT_FALSE(written.empty());
  const fs::path name = *std::max_element(written.begin(), written.end());
  const Rgb frame = ReadFrame(name), photo = ReadPpm(out / "photo.ppm");
  ASSERT_GT(frame.width, 0) << name;
  ASSERT_EQ(photo.width, frame.width);
  ASSERT_EQ(photo.height, frame.height);
  int left = frame.width, top = frame.height, right = -1, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::size_t i = (std::size_t(y) * frame.width + x) * 3;
      if (std::equal(&frame.bytes[i], &frame.bytes[i] + 3, &photo.bytes[i])) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right >= 0) {
    EXPECT_LT(right - left, kCursorLimit)
        << "differences from " << left << "," << top << " to " << right << "," << bottom;
    EXPECT_LT(bottom - top, kCursorLimit)
        << "differences from " << left << "," << top << " to " << right << "," << bottom;
  }
}

}  // namespace
