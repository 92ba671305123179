// A movie in a real window on a real X server (Xvfb with a small window manager): its
// picture is photographed inside its rectangle over the game's black screen, and the close
// button with a Yes during the movie ends the run in order.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/photo.h"
#include "host/window_tools.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

using korv::test::Photo;
using korv::test::ReadPpm;

using korv::test::ReadFile;

using korv::test::HaveTool;
TEST(MovieWindow, TheMoviesPictureIsInItsRectangleAndClosingEndsTheRunInOrder) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "jwm", "xdotool", "xwininfo", "import",
                           "wmctrl", "xsetroot", "ffmpeg"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  std::string pattern = (fs::temp_directory_path() / "korv-movie-window-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path work = pattern, game = work / "game", out = work / "out";
  fs::create_directories(game);
  fs::create_directories(out);
  // A red movie with a tone, looping in a rectangle until the window is closed.
  const std::string clip =
      "ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=3 -f lavfi -i "
      "sine=frequency=440:duration=3 -c:v mpeg1video -c:a mp2 '" +
      (game / "red.mpg").string() + "' </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(clip.c_str()), 0);
  std::ofstream(game / "0.txt")
      << "*define\ngame\n*start\nmov %5,7\nmovie \"red.mpg\",pos,100,80,200,150,loop\nmov %5,8\n";

  ASSERT_EQ(korv::test::RunWindowDriver("movie_window.sh", work, game, out, 1024, 768, 120), 0)
      << ReadFile(out / "driver.log");
  ASSERT_FALSE(fs::exists(out / "failure"))
      << ReadFile(out / "failure") << ReadFile(out / "stderr");

  int left = -1, top = -1;
  std::istringstream(ReadFile(out / "origin")) >> left >> top;
  const Photo photo = ReadPpm(out / "movie.ppm");
  ASSERT_GT(photo.width, left + 640);
  ASSERT_GT(photo.height, top + 480);
  // Inside the rectangle: red (MPEG's colours are near, not exact).
  for (auto [x, y] : {std::pair{110, 90}, {200, 155}, {290, 220}}) {
    const std::uint32_t rgb = photo.At(left + x, top + y);
    EXPECT_GT(rgb >> 16, 200u) << x << "," << y;
    EXPECT_LT((rgb >> 8) & 0xFF, 60u) << x << "," << y;
    EXPECT_LT(rgb & 0xFF, 60u) << x << "," << y;
  }
  // Outside it: the game's black screen.
  for (auto [x, y] : {std::pair{90, 70}, {310, 240}, {600, 400}}) {
    EXPECT_EQ(photo.At(left + x, top + y), 0u) << x << "," << y;
  }
  // Closed with Yes during the movie: status 0, and the statement after it never ran.
  EXPECT_EQ(ReadFile(out / "status"), "0\n") << ReadFile(out / "stderr");
  EXPECT_EQ(ReadFile(out / "stdout"), "%5=7\n");
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
