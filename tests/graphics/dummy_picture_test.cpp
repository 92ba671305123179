// createdummy: a 640 × 480 bitmap file, white, its name in black from (0, 180).
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "graphics/bmp_reader.h"
#include "support/game_run.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

Surface ReadBack(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  Surface s;
  ReadBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, s);
  return s;
}

// The columns of the rows 180 … 279 that hold ink, and whether all else is white.
struct Ink {
  int left = 640, right = -1;
  bool whiteElsewhere = true;
};

Ink FindInk(const Surface& s) {
  Ink ink;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const std::uint8_t* p = s.RowFromTop(y) + x * 3;
      const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;  // grey: black on white
      if (white) continue;
      if (y < 180 || y >= 280) ink.whiteElsewhere = false;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

TEST(CreateDummy, WritesTheNameInBlackOnAWhitePicture) {
  GameFolder folder;
  folder.WriteText("0.txt", "*define\ncreatedummy \"bg\\dummy.bmp\"\ngame\n*start\nend\n");
  fs::create_directories(folder.path() / "bg");
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  const Surface s = ReadBack(folder.path() / "bg" / "dummy.bmp");
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  ASSERT_EQ(s.bitsPerPixel, 24);
  EXPECT_EQ(fs::file_size(folder.path() / "bg" / "dummy.bmp"), 54u + 640 * 3 * 480);
  const Ink ink = FindInk(s);
  EXPECT_TRUE(ink.whiteElsewhere);
  // 12 bytes of 50 pixels each: ink starts in the first cell and ends in the last.
  EXPECT_LT(ink.left, 50);
  EXPECT_GE(ink.right, 550);
  EXPECT_LT(ink.right, 600);
}

TEST(CreateDummy, AnUnwritableNameWritesNothingAndGoesOn) {
  GameFolder folder;
  folder.WriteText("0.txt", "*define\ncreatedummy \"nofolder\\d.bmp\"\ngame\n*start\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_FALSE(fs::exists(folder.path() / "nofolder"));
}

}  // namespace
}  // namespace korv::test
