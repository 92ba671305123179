// The full-screen scaler's row loops against a pixel-by-pixel version of the same blend: each
// output pixel mixes two source pixels across on two rows, then those two results down.
#include "platform/gtk/picture_scale.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace korv {
namespace {

// Scales pictures of repeatable noise and compares the output word by word with an answer worked
// out separately. For smooth scaling that answer is ReferencePixel, which samples the source
// afresh for each output pixel; it blends through MixPixel, so the first test pins that function
// to literal values. Whole-number scales and the widening of frame bytes need no blend and are
// checked by direct indexing and literals. Pictures carry three spare words per row, so taking the
// width for the stride lands on the wrong pixels.
struct Picture {
  int width, height;
  std::ptrdiff_t stride;
  std::vector<std::uint32_t> words;
  Picture(int w, int h, std::uint32_t seed) : width(w), height(h), stride(w + 3) {
    words.resize(static_cast<std::size_t>(stride) * h);
    // Adding 1 keeps a seed of 0 from starting the generator at 0, a state that xors and shifts
    // can't leave.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& word : words) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      word = x & 0xFFFFFFu;
    }
  }
  PixelRows Rows() { return PixelRows{words.data(), stride, width, height}; }
  std::uint32_t At(int x, int y) const { return words[static_cast<std::size_t>(y * stride + x)]; }
};

std::uint32_t ReferencePixel(const Picture& src, int dw, int dh, int x, int y) {
  // Finds the output pixel's centre in 1/256ths of a source pixel, less half a pixel. From 800 to
  // 1440, i = 1 gives 614400 / 2880 - 128 = 85: source pixel 0, with weight 85 for its neighbour.
  // i = 0 gives -57, which the clamp makes 0.
  auto tap = [](int from, int to, int i, int& first, std::uint32_t& weight) {
    long long pos = ((2LL * i + 1) * from * 256) / (2LL * to) - 128;
    pos = std::clamp<long long>(pos, 0, (from - 1) * 256LL);
    first = static_cast<int>(pos >> 8);
    weight = static_cast<std::uint32_t>(pos & 255);
    if (first >= from - 1) first = from - 1, weight = 0;
  };
  int cx, cy;
  std::uint32_t wx, wy;
  tap(src.width, dw, x, cx, wx);
  tap(src.height, dh, y, cy, wy);
  const int cx2 = std::min(cx + 1, src.width - 1), cy2 = std::min(cy + 1, src.height - 1);
  const std::uint32_t upper = MixPixel(src.At(cx, cy), src.At(cx2, cy), wx);
  const std::uint32_t lower = wy ? MixPixel(src.At(cx, cy2), src.At(cx2, cy2), wx) : upper;
  return MixPixel(upper, lower, wy);
}

TEST(PictureScale, MixWeighsTheTwoPixelsPerColour) {
  EXPECT_EQ(MixPixel(0x102030u, 0xF0E0D0u, 0), 0x102030u);
  // 255 * 128 / 256 is 127.5 and the fraction is dropped, hence 7F and not 80.
  EXPECT_EQ(MixPixel(0x000000u, 0xFFFFFFu, 128), 0x7F7F7Fu);
  EXPECT_EQ(MixPixel(0xFF0000u, 0x0000FFu, 64), 0xBF003Fu);
}

TEST(PictureScale, SmoothRowsMatchThePixelByPixelBlend) {
  struct Case {
    int sw, sh, dw, dh;
    int left, top, right, bottom;  // the rectangle rescaled
    int bands;
  };
  const Case cases[] = {
      {800, 600, 1440, 1080, 0, 0, 1439, 1079, 1},   // full screen at 1.8
      {800, 600, 1440, 1080, 0, 0, 1439, 1079, 7},   // the same shared out in bands
      {640, 480, 1440, 1080, 100, 37, 700, 801, 3},  // a partial update at 2.25
      {800, 600, 1024, 768, 0, 0, 1023, 767, 2},     // an odd ratio
      {800, 600, 600, 450, 0, 0, 599, 449, 1},       // shrinking
      {5, 3, 17, 11, 0, 0, 16, 10, 1},               // tiny, edges clamped everywhere
      {1, 1, 9, 7, 0, 0, 8, 6, 1},                   // one source pixel
  };
  for (const Case& c : cases) {
    Picture src(c.sw, c.sh, static_cast<std::uint32_t>(c.sw + c.dw));
    Picture dst(c.dw, c.dh, 99);
    // Pixels outside the rectangle must still hold these values after scaling.
    const Picture before = dst;
    const ScaleTaps columns(c.sw, c.dw, c.left, c.right);
    const ScaleTaps rows(c.sh, c.dh, c.top, c.bottom);
    const int height = c.bottom - c.top + 1;
    // Each band ends one row before the next begins, however the division rounds: 1080 rows in 7
    // bands give 0 to 153, then 154 to 307.
    for (int band = 0; band < c.bands; ++band)
      ScaleRowsSmooth(src.Rows(), dst.Rows(), columns, rows, c.left, c.right, c.top,
                      c.top + height * band / c.bands, c.top + height * (band + 1) / c.bands - 1);
    int wrong = 0;
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        const std::uint32_t want = inside ? ReferencePixel(src, c.dw, c.dh, x, y) : before.At(x, y);
        // Counts each mismatch but describes only the first three.
        if (dst.At(x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x
                        << "," << y << ": " << std::hex << dst.At(x, y) << " not " << want;
      }
    EXPECT_EQ(wrong, 0) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

TEST(PictureScale, WholeScalesRepeatPixels) {
  Picture src(4, 3, 5), dst(12, 9, 6);
  ScaleRowsWhole(src.Rows(), dst.Rows(), 3, 0, 11, 0, 8);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.At(x, y), src.At(x / 3, y / 3));
}

TEST(PictureScale, FrameBytesBecomeWords) {
  const std::uint8_t bgr[] = {0x01, 0x02, 0x03, 0xFF, 0x80, 0x00, 0x10, 0x20, 0x30};
  std::uint32_t words[3] = {};
  WidenBgrRow(bgr, words, 3);
  EXPECT_EQ(words[0], 0x030201u);
  EXPECT_EQ(words[1], 0x0080FFu);
  EXPECT_EQ(words[2], 0x302010u);
}

}  // namespace
}  // namespace korv
