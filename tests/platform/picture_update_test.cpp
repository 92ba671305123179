// The conversion and smooth scale in one pass against the two passes (convert the frame's
// rectangle, then rescale what it reaches), with the bands run in either order: a band must
// not depend on rows another band converts.
#include "platform/gtk/picture_update.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gtk/picture_fit.h"

namespace korv {
namespace {

std::uint32_t Next(std::uint32_t& x) {
  x ^= x << 13, x ^= x >> 17, x ^= x << 5;
  return x;
}

struct Words {
  int width, height;
  std::vector<std::uint32_t> words;
  Words(int w, int h, std::uint32_t seed)
      : width(w), height(h), words(static_cast<std::size_t>(w + 2) * h) {
    for (auto& word : words) word = Next(seed) & 0xFFFFFFu;
  }
  PixelRows Rows() { return PixelRows{words.data(), width + 2, width, height}; }
};

TEST(PictureUpdate, RowsOfEveryLengthWidenToTheirWordsAndNoFurther) {
  std::uint32_t seed = 7;
  std::vector<std::uint8_t> bytes(3 * 64);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(Next(seed));
  for (std::size_t count = 0; count <= 64; ++count) {
    std::vector<std::uint32_t> words(count + 1, 0xDEADBEEFu);
    WidenBgrRow(bytes.data() + 3 * (64 - count), words.data(), count);  // ends at the last byte
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = bytes.data() + 3 * (64 - count + i);
      ASSERT_EQ(words[i],
                std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16)
          << count << " pixels, at " << i;
    }
    EXPECT_EQ(words[count], 0xDEADBEEFu) << count << " pixels";
  }
}

TEST(PictureUpdate, OnePassGivesTheTwoPassesBytesInAnyBandOrder) {
  struct Case {
    int gw, gh, aw, ah;  // the game's size and the screen's
    Rect copied;
    int bands;
  };
  const Case cases[] = {
      {800, 600, 1920, 1080, {0, 0, 800, 600}, 7},     // a whole frame, as presented
      {800, 600, 1920, 1080, {0, 0, 800, 600}, 16},    // more bands than pays
      {800, 600, 1920, 1080, {13, 101, 377, 140}, 3},  // a few rows in the middle
      {640, 480, 1920, 1080, {0, 479, 640, 480}, 4},   // the last row only
      {800, 600, 1024, 768, {200, 0, 201, 600}, 5},    // one column, an odd ratio
      {800, 600, 700, 500, {10, 10, 790, 590}, 6},     // shrinking
      {5, 3, 17, 11, {0, 0, 5, 3}, 8},                 // tiny: bands with no rows
  };
  for (const Case& c : cases) {
    const PicturePlacement placed = FitPicture(c.gw, c.gh, c.aw, c.ah);
    const Rect shown = GameRectToArea(placed, c.gw, c.gh, c.copied);
    const Rect scaledRect{shown.left - placed.x, shown.top - placed.y, shown.right - placed.x,
                          shown.bottom - placed.y};
    const int stride = (c.gw * 3 + 3) & ~3;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * c.gh);
    std::uint32_t seed = static_cast<std::uint32_t>(c.gw + c.aw + c.copied.top);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(Next(seed));
    const FrameView frame{bytes.data(), c.gw, c.gh, stride};

    // The two passes.
    Words picture(c.gw, c.gh, 3), scaled(placed.width, placed.height, 4);
    WidenFrameRows(frame, picture.Rows(), c.copied, c.copied.top, c.copied.bottom);
    const int left = std::max(scaledRect.left, 0), right = std::min(scaledRect.right, placed.width);
    const int top = std::max(scaledRect.top, 0),
              bottom = std::min(scaledRect.bottom, placed.height);
    if (left < right && top < bottom) {
      const ScaleTaps columns(c.gw, placed.width, left, right - 1);
      const ScaleTaps rows(c.gh, placed.height, top, bottom - 1);
      ScaleRowsSmooth(picture.Rows(), scaled.Rows(), columns, rows, left, right - 1, top, top,
                      bottom - 1);
    }

    for (const bool reverse : {false, true}) {
      Words onePicture(c.gw, c.gh, 3), oneScaled(placed.width, placed.height, 4);
      const SmoothUpdate update(frame, onePicture.Rows(), oneScaled.Rows(), c.copied, scaledRect);
      for (int i = 0; i < c.bands; ++i) update.Run(reverse ? c.bands - 1 - i : i, c.bands);
      const Rect got = update.Scaled();
      EXPECT_EQ(got.left, left);
      EXPECT_EQ(got.top, top);
      EXPECT_EQ(got.right, right);
      EXPECT_EQ(got.bottom, bottom);
      EXPECT_TRUE(onePicture.words == picture.words)
          << c.gw << "x" << c.gh << " to " << c.aw << "x" << c.ah << " reverse " << reverse;
      EXPECT_TRUE(oneScaled.words == scaled.words)
          << c.gw << "x" << c.gh << " to " << c.aw << "x" << c.ah << " reverse " << reverse;
    }
  }
}

}  // namespace
}  // namespace korv
