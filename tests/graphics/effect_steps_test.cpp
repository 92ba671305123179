/*
 * Compares the single-step pixel routines behind the effects with plain loops that work out each
 * pixel on its own. The fade, mask and mosaic tests start the expected and the actual picture as
 * equal copies, run the loop on one and the step on the other, and compare whole surfaces, so a
 * write outside the rectangle fails too. The two mask steps depend on earlier calls, so their
 * thresholds rise over the same surfaces.
 */
#include "graphics/effect_steps.h"

#include <gtest/gtest.h>

#include "graphics/blit_reference.h"

namespace korv::test {
namespace {

// Right and bottom are excluded. The cases are the full screen, an inner part with odd edges, one
// pixel in each of two opposite corners, and a strip two pixels wide over the full height.
const Rect kRects[] = {
    {0, 0, 64, 48}, {5, 3, 41, 21}, {0, 0, 1, 1}, {63, 47, 64, 48}, {10, 0, 12, 48}};

TEST(EffectSteps, CrossFadeStepMatchesThePlainBlend) {
  const Surface display = RandomSurface(64, 48, 1, 24, {0, 0, 0}, 0);
  const Surface work = RandomSurface(64, 48, 2, 24, {0, 0, 0}, 0);
  for (const Rect& r : kRects)
    for (int a : {1, 2, 100, 254, 255})
      for (int parity : {0, 1}) {
        // Both start from a third picture, so the bytes of the other parity, which the step must
        // not touch, are compared as well.
        Surface expected = RandomSurface(64, 48, 3, 24, {0, 0, 0}, 0), actual = expected;
        for (int y = r.top; y < r.bottom; ++y)
          for (int i = parity; i < (r.right - r.left) * 3; i += 2) {
            // Parity counts bytes from the rectangle's left edge and not from the row's start:
            // with left = 5 and parity 0 the first bytes written are 15, 17 and 19.
            const int at = r.left * 3 + i;
            expected.RowFromTop(y)[at] = std::uint8_t(Mul(a, work.RowFromTop(y)[at]) +
                                                      Mul(255 - a, display.RowFromTop(y)[at]));
          }
        CrossFadeStep(display, work, actual, r, a, parity);
        ASSERT_TRUE(SamePixels(expected, actual)) << a << " " << parity;
      }
}

TEST(EffectSteps, HardMaskCopiesEachPixelOnceWhenItsThresholdPasses) {
  const Surface work = RandomSurface(64, 48, 4, 24, {0, 0, 0}, 0);
  for (const Rect& r : kRects) {
    Surface display = RandomSurface(64, 48, 5, 24, {0, 0, 0}, 0), expected = display;
    Surface mask = RandomSurface(64, 48, 6, 24, {0, 0, 0}, 0), expectedMask = mask;
    // The mask carries the state from one threshold to the next. A pixel with mask value 5 fails
    // at 1, is copied at 7 and set to 255, and is then passed over at 100 and 254.
    for (int t : {1, 7, 100, 254}) {
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          std::uint8_t* m = expectedMask.RowFromTop(y) + x * 3;
          if (m[0] <= t && m[0] != 255) {
            std::copy_n(PixelAt(work, x, y), 3, expected.RowFromTop(y) + x * 3);
            m[0] = 255;
          }
        }
      HardMaskStep(work, display, mask, r, t);
      ASSERT_TRUE(SamePixels(expected, display));
      ASSERT_TRUE(SamePixels(expectedMask, mask));
    }
  }
}

TEST(EffectSteps, SoftMaskBlendsByThresholdMinusMask) {
  const Surface work = RandomSurface(64, 48, 7, 24, {0, 0, 0}, 0);
  const Surface old = RandomSurface(64, 48, 8, 24, {0, 0, 0}, 0);
  Surface mask = RandomSurface(64, 48, 9, 24, {0, 0, 0}, 0);
  SpreadMaskValue(mask);
  for (const Rect& r : kRects) {
    Surface display = old, expected = old;
    const std::size_t w = r.right - r.left;
    std::vector<std::uint8_t> expectedDone(w * (r.bottom - r.top));
    // For a mask value of 100, threshold 50 gives k = -50 and the old pixel, 200 gives k = 100 and
    // a mix, and 400 gives k = 300 and the new pixel. The values 509 and 511 surround the end for
    // mask 255: k = 254 still mixes, 256 is finished.
    for (int t : {1, 50, 200, 300, 400, 509, 511, 2000}) {
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          std::uint8_t& flag = expectedDone[(y - r.top) * w + (x - r.left)];
          if (flag) continue;
          const int k = t - PixelAt(mask, x, y)[0];
          std::uint8_t* d = expected.RowFromTop(y) + x * 3;
          for (int c = 0; c < 3; ++c) {
            // The mix starts from old and not from display, so repeated steps do not blend an
            // already blended pixel again.
            const int n = PixelAt(work, x, y)[c], o = PixelAt(old, x, y)[c];
            d[c] = std::uint8_t(k > 254 ? n : k > 0 ? Mul(k, n) + Mul(255 - k, o) : o);
          }
          if (k > 254) flag = 1;
        }
      SoftMaskStep(work, old, display, mask, r, t);
      ASSERT_TRUE(SamePixels(expected, display)) << t;
    }
  }
}

TEST(EffectSteps, MosaicBlocksAreAnchoredAtTheBottomLeft) {
  const Surface from = RandomSurface(64, 48, 10, 24, {0, 0, 0}, 0);
  for (int size : {5, 10, 20, 40, 80, 160}) {
    Surface display = RandomSurface(64, 48, 11, 24, {0, 0, 0}, 0), expected = display;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        // With size 10, pixel (23, 5) takes its colour from (20, 7): 47 - 40 = 7. The top block is
        // then only 8 rows high, and sizes 80 and 160 give the whole screen the colour of (0, 47).
        const int blockBottom = 47 - ((47 - y) / size) * size;
        const int blockLeft = (x / size) * size;
        std::copy_n(PixelAt(from, blockLeft, blockBottom), 3, expected.RowFromTop(y) + x * 3);
      }
    MosaicStep(from, display, size);
    ASSERT_TRUE(SamePixels(expected, display)) << size;
  }
}

TEST(EffectSteps, MaskTilesRepeatFromTheTopLeft) {
  // 10 × 7 divides neither 64 nor 48, so the last tile is cut at the right (4 columns) and at the
  // bottom (6 rows).
  Surface mask = RandomSurface(10, 7, 12, 24, {0, 0, 0}, 0);
  mask.transparency = TransparencyMode::kLeftUp;  // tiled as opaque all the same
  Surface target = RandomSurface(64, 48, 13, 24, {0, 0, 0}, 0);
  TileMask(mask, target);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_TRUE(std::equal(PixelAt(target, x, y), PixelAt(target, x, y) + 3,
                             PixelAt(mask, x % 10, y % 7)));
  EXPECT_EQ(mask.transparency, TransparencyMode::kLeftUp);
}

}  // namespace
}  // namespace korv::test
