/*
 * Compares BlitSpriteTransformed with a slow version that maps each target pixel back into the
 * source cell. The mapping uses fixed-point steps of 1/65536 pixel, and both versions must
 * truncate alike, since the comparison allows no difference. The sweep covers modes, alphas,
 * angles, scales and positions across the target's edges. A last test covers scales of zero and
 * below, which the reference cannot compute because it divides by them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/blit_reference.h"

namespace korv::test {
namespace {

// The transformed blitter from its rules, one destination pixel at a time.
void ReferenceTransformed(Surface& src, Surface& dst, int x, int y, int sx, int sy, int angle) {
  if (src.cell >= src.cellCount) src.cell = src.cellCount - 1;
  const bool alphaMode = src.transparency == TransparencyMode::kAlpha;
  const int cellW = src.width / src.cellCount;
  const int cw = alphaMode ? cellW / 2 : cellW, h = src.height;
  // This is half the diagonal of the scaled cell, truncated, so the box around x, y serves for any
  // angle. A 10 by 15 cell at 100 and 76 percent has sides 10 and 11.4, which gives 7.
  const int r = int(0.5 * std::sqrt(std::pow(cw * sx * 0.01, 2) + std::pow(h * sy * 0.01, 2)));
  const int L = std::max(0, x - r), R = std::min(x + r, dst.width);
  const int T = std::max(0, y - r), B = std::min(y + r, dst.height);
  // The constant turns degrees into radians. Whole turns drop out first, so 725 behaves as 5.
  const double th = -(angle % 360) * 0.017453292519943278;
  // These are the source steps for one target column, in 1/65536 pixel and truncated. The map runs
  // backwards, so the scale divides: unturned at 50 percent, du is 131072, two source pixels a
  // column.
  const long long du = (long long)(std::cos(th) * 100 / sx * 65536),
                  dv = (long long)(-std::sin(th) * 100 / sy * 65536);
  const long long eu = (long long)(std::sin(th) * 100 / sx * 65536),
                  ev = (long long)(std::cos(th) * 100 / sy * 65536);
  // An alpha of 255 or more counts as fully opaque, so 255 and 300 draw the same as -1.
  const int A = src.alpha >= 255 ? -1 : src.alpha;
  const std::uint8_t* topRow = src.RowFromTop(0);
  std::uint8_t key[3] = {topRow[0], topRow[1], topRow[2]};
  for (int row = T; row < R * 0 + B; ++row) {
    long long lastU = -1, lastV = -1;
    std::uint8_t last[3];
    bool lastDrawn = false;
    for (int col = L; col < R; ++col) {
      // The sample starts at the cell's centre and is moved by the box corner's distance from x,
      // y, so cutting the box at the target's edge does not shift the picture.
      const long long u = (long long)(cw / 2) * 65536 + (long long)(L - x) * du +
                          (long long)(T - y) * eu + (col - L) * du + (row - T) * eu;
      const long long v = (long long)(L - x) * dv + (long long)(T - y) * ev +
                          (long long)(h / 2) * 65536 + (col - L) * dv + (row - T) * ev;
      // The test comes before the shift to whole pixels. It keeps samples inside the visible part
      // of this cell, away from its mask and the next cell.
      if (u < 0 || u >= (long long)cw * 65536 || v < 0 || v >= (long long)h * 65536) continue;
      std::uint8_t* d = dst.RowFromTop(row) + col * 3;
      // Neighbouring target pixels that fall on the same source pixel repeat the first one's
      // result instead of blending with their own background. At 333 percent about three columns
      // share one, so with a partial alpha this is visible. A source pixel skipped as key is
      // skipped for the whole run.
      if (u >> 16 == lastU && v >> 16 == lastV) {
        if (lastDrawn) std::copy_n(last, 3, d);
        continue;
      }
      lastU = u >> 16, lastV = v >> 16;
      lastDrawn = false;
      const std::uint8_t* s = PixelAt(src, int(src.cell * cellW + lastU), int(lastV));
      if (src.transparency == TransparencyMode::kLeftUp && s[0] == key[0] && s[1] == key[1] &&
          s[2] == key[2])
        continue;
      for (int k = 0; k < 3; ++k) {
        if (alphaMode) {
          // The mask lies cw pixels to the right in the same cell, at 3 bytes a pixel.
          const int m = s[cw * 3];
          if (A < 0)
            d[k] = std::uint8_t(Mul(s[k], 255 - m) + Mul(d[k], m));
          else {
            const int kk = Mul(255 - m, A);
            d[k] = std::uint8_t(Mul(s[k], kk) + Mul(d[k], 255 - kk));
          }
        } else {
          d[k] = std::uint8_t(A < 0 ? s[k] : Mul(s[k], A) + Mul(d[k], 255 - A));
        }
      }
      std::copy_n(d, 3, last);
      lastDrawn = true;
    }
  }
}

TEST(BlitSpriteTransformed, MatchesTheReferenceOverScalesAnglesAndEdges) {
  const TransparencyMode modes[] = {TransparencyMode::kCopy, TransparencyMode::kLeftUp,
                                    TransparencyMode::kAlpha};
  int compared = 0;
  for (TransparencyMode mode : modes) {
    // Alpha cells are twice as wide to hold the mask, so every mode shows 10 by 15 pixels.
    Surface source = RandomSurface(mode == TransparencyMode::kAlpha ? 40 : 20, 15, 5 + int(mode),
                                   24, {9, 8, 7}, 3);
    source.transparency = mode;
    source.cellCount = 2;
    const Surface background = RandomSurface(50, 40, 77, 24, {0, 0, 0}, 0);
    for (int alpha : {-1, 0, 100, 255, 300})
      for (int angle : {0, 30, 90, -45, 180, 359, 725})
        for (int scale : {25, 100, 150, 333})
          for (auto [x, y] : {std::pair{25, 20}, {0, 0}, {49, 39}, {-5, 10}, {60, 45}}) {
            Surface expected = background, actual = background;
            Surface a = source, b = source;
            a.alpha = b.alpha = alpha;
            // The second cell is drawn, so an offset forgotten in the source column shows.
            a.cell = b.cell = 1;
            // The vertical scale differs from the horizontal one, so swapped axes show: 25 goes
            // with 26, 100 with 76 and 333 with 232.
            ReferenceTransformed(a, expected, x, y, scale, scale * 2 / 3 + 10, angle);
            BlitSpriteTransformed(b, actual, x, y, scale, scale * 2 / 3 + 10, angle);
            ASSERT_TRUE(SamePixels(expected, actual)) << int(mode) << " " << alpha << " " << angle
                                                      << " " << scale << " " << x << "," << y;
            ++compared;
          }
  }
  // The lists give 3 * 5 * 7 * 4 * 5 = 2100 comparisons; the limit catches a list that was
  // emptied.
  EXPECT_GT(compared, 1000);
}

TEST(BlitSpriteTransformed, ZeroAndNegativeScalesDrawNothing) {
  Surface source = RandomSurface(10, 10, 1);
  Surface target = RandomSurface(20, 20, 2, 24, {0, 0, 0}, 0);
  const Surface before = target;
  // The steps divide by the scale, so 0 must be turned away before they are computed.
  BlitSpriteTransformed(source, target, 10, 10, 0, 100, 0);
  BlitSpriteTransformed(source, target, 10, 10, 100, -5, 0);
  EXPECT_TRUE(SamePixels(before, target));
}

}  // namespace
}  // namespace korv::test
