/*
 * Draws random pictures with BlitSprite and with the one-pixel-at-a-time reference and demands
 * identical target buffers. Bad arguments and short palettes have their own tests, which state the
 * expected result directly. The later groups check the row blenders on plain byte arrays against
 * the same truncating product, at lengths around multiples of 16. Fixed seeds build all the
 * pictures, so a failure repeats with the values printed in its message.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "graphics/blend_rows.h"
#include "graphics/blit.h"
#include "graphics/blit_reference.h"

namespace korv::test {
namespace {

// One kind of source picture to draw. The text flag changes the result in alpha mode only, and the
// grey mask needs alpha mode, since it rewrites the right half of each cell.
struct Case {
  TransparencyMode mode;
  int bpp;
  bool isText;
  bool greyMask = false;  // mask pixels with three equal bytes, mostly clear or opaque
};

// This ties the two yardsticks together: the reference blit multiplies directly while the row
// tests use the table, so they agree only as long as this holds.
TEST(BlitTable, EveryEntryIsTheTruncatedProduct) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(kBlendTable(a, b), a * b / 255);
}

// Modes × depth × alpha × cells × positions at and past every edge × clip rectangles.
TEST(BlitSprite, MatchesTheReferenceOverModesAlphasPositionsAndClips) {
  const Case cases[] = {
      {TransparencyMode::kLeftUp, 24, false},      {TransparencyMode::kRightUp, 24, false},
      {TransparencyMode::kKey, 24, false},         {TransparencyMode::kCopy, 24, false},
      {TransparencyMode::kAlpha, 24, false},       {TransparencyMode::kAlpha, 24, true},
      {TransparencyMode::kAlpha, 24, false, true}, {TransparencyMode::kAlpha, 24, true, true},
      {TransparencyMode::kLeftUp, 8, false},       {TransparencyMode::kRightUp, 8, false},
      {TransparencyMode::kKey, 8, false},          {TransparencyMode::kCopy, 8, false},
  };
  // A negative alpha means no constant weight, and 255 must draw the same as -1. The values 1 and
  // 254 are the partial weights closest to the two ends.
  const int alphas[] = {-1, 0, 1, 77, 128, 254, 255};
  // The sources have three cells, so 9 is past the end and must draw cell 2.
  const int cells[] = {0, 1, 2, 9};
  const int W = 61, H = 37;
  // The visible part is 13 or 37 wide and 17 high. At x = -25 the narrow one is wholly outside
  // while the wide one still shows 12 columns; y = -16 leaves one row, and H - 17 ends exactly on
  // the bottom edge.
  const int xs[] = {-40, -25, -1, 0, 3, W - 30, W - 24, W - 1, W, W + 5};
  const int ys[] = {-30, -16, -1, 0, 2, H - 17, H - 5, H - 1, H};
  // The clips are none, an inner area, one larger than the target on all sides, a single pixel,
  // and one whose left and top lie past its right and bottom, which must draw nothing.
  const std::optional<Rect> clips[] = {std::nullopt, Rect{5, 4, 41, 31}, Rect{-10, -10, 1001, 1001},
                                       Rect{0, 0, 1, 1}, Rect{30, 20, 11, 11}};
  int compared = 0;
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    // Alpha cells are half mask: 74 shows 37 columns, enough for two groups of 16 and a rest of 5,
    // while 26 shows 13 like the cells of the other modes.
    const int cellWidth = c.greyMask ? 74 : c.mode == TransparencyMode::kAlpha ? 26 : 13;
    Surface source = RandomSurface(cellWidth * 3, 17, ++seed, c.bpp);
    source.transparency = c.mode;
    source.isText = c.isText;
    source.cellCount = 3;
    // These match the default key bytes 9, 8, 7 of RandomSurface, stored as blue, green, red. At 8
    // bits the same 9 is the index, so about a quarter of the pixels are skipped in key mode.
    source.keyRed = 7, source.keyGreen = 8, source.keyBlue = 9, source.keyIndex = 9;
    if (c.greyMask)
      for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
          // The left half keeps its random colours; only mask pixels are rewritten.
          if (x % cellWidth < cellWidth / 2) continue;
          std::uint8_t* p = source.RowFromTop(y) + x * 3;
          // Of every 40 mask pixels, 16 are clear (255), 16 opaque (0) and 8 keep a random grey.
          // Adding y moves the runs by one pixel a row, so they begin at varying places within a
          // group.
          const int band = (x + y) % 40;  // runs of clear, opaque and graded pixels
          const std::uint8_t v = band < 16 ? 255 : band < 32 ? 0 : p[0];
          p[0] = p[1] = p[2] = v;
        }
    const Surface background = RandomSurface(W, H, ++seed, 24, {0, 0, 0}, 0);
    for (int alpha : alphas)
      for (int cell : cells)
        for (int x : xs)
          for (int y : ys)
            for (const auto& clip : clips) {
              // Both blits write to their target and clamp the cell of their source, so each round
              // needs fresh copies of all four.
              Surface expected = background, actual = background;
              Surface a = source, b = source;
              a.alpha = b.alpha = alpha;
              a.cell = b.cell = cell;
              ReferenceBlit(a, expected, clip, x, y);
              BlitSprite(b, actual, clip, x, y);
              ASSERT_TRUE(SamePixels(expected, actual))
                  << "mode " << int(c.mode) << " bpp " << c.bpp << " text " << c.isText << " alpha "
                  << alpha << " cell " << cell << " at " << x << "," << y;
              // The clamped cell must also be stored in the source, as the reference does: 9
              // becomes 2.
              ASSERT_EQ(b.cell, std::min(cell, 2));
              ++compared;
            }
  }
  // This guards against a list that becomes empty, which would let the test pass without drawing.
  // The lists give 12 cases of 7 * 4 * 10 * 9 * 5 = 12600 blits each, 151200 in all.
  EXPECT_GT(compared, 10000);
}

TEST(BlitSprite, WideKeyedRowsMatchTheReferenceWithRunsOfKeyAndOpaquePixels) {
  // Rows wider than the 16-pixel groups: groups all key, groups with no key pixel, mixed.
  Surface source = RandomSurface(150, 6, 77, 24, {9, 8, 7}, 0);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      // Bands 0 to 15 are all key, 16 to 39 keep their random colours, and 40 to 47 have the key
      // at every third column. The pattern moves 5 pixels a row, so the bands cross the groups at
      // different offsets.
      const int band = (x + 5 * y) % 48;
      if (band < 16 || (band >= 40 && x % 3 == 0))
        std::memcpy(source.RowFromTop(y) + x * 3, "\x09\x08\x07", 3);
    }
  source.keyRed = 7, source.keyGreen = 8, source.keyBlue = 9;
  const Surface background = RandomSurface(170, 8, 78, 24, {0, 0, 0}, 0);
  // Pixel 0,0 lies in band 0 and so holds the key colour, which makes the top-left mode look for
  // the same colour as the key mode.
  for (TransparencyMode mode : {TransparencyMode::kKey, TransparencyMode::kLeftUp})
    for (int alpha : {-1, 0, 100, 255})
      for (int x : {-7, 0, 3, 30}) {
        Surface expected = background, actual = background, a = source, b = source;
        a.transparency = b.transparency = mode;
        a.alpha = b.alpha = alpha;
        ReferenceBlit(a, expected, std::nullopt, x, 1);
        // At x = -7 the row is cut on the left, and at 30 it would end at 180 in a target 170
        // wide. Drawing at y = 1 leaves a row free above and below, where a stray write would
        // show.
        BlitSprite(b, actual, std::nullopt, x, 1);
        ASSERT_TRUE(SamePixels(expected, actual)) << int(mode) << " " << alpha << " " << x;
      }
}

TEST(BlitSprite, DrawsNothingForFourBitOrAlphaModePalettedSources) {
  Surface target = RandomSurface(20, 20, 3, 24, {0, 0, 0}, 0);
  const Surface before = target;
  Surface paletted = RandomSurface(8, 8, 4, 8);
  // An 8-bit picture holds indices, not mask bytes, so alpha mode has nothing to weigh with and
  // must leave the target alone.
  paletted.transparency = TransparencyMode::kAlpha;
  BlitSprite(paletted, target, std::nullopt, 0, 0);
  EXPECT_TRUE(SamePixels(before, target));
  Surface fourBit;
  MakeBlankSurface(fourBit, 8, 8, 4);
  // With every palette byte at 200, drawing any index would put 200s into the random target and
  // fail the comparison.
  fourBit.palette.assign(16 * 4, 200);
  BlitSprite(fourBit, target, std::nullopt, 0, 0);
  EXPECT_TRUE(SamePixels(before, target));
}

TEST(BlitSprite, SurvivesInconsistentAndHugeArguments) {
  Surface target = RandomSurface(20, 20, 5, 24, {0, 0, 0}, 0);
  const Surface before = target;
  Surface broken = RandomSurface(10, 10, 6);
  // The blit must notice that the buffer is too short and draw nothing, rather than read past its
  // end.
  broken.pixels.resize(10);  // shorter than its size says
  BlitSprite(broken, target, std::nullopt, 0, 0);
  Surface zeroCells = RandomSurface(10, 10, 7);
  zeroCells.cellCount = 0;
  zeroCells.cell = -5;
  // Adding the picture's width of 10 to this x would overflow a 32-bit int, so the edges cannot be
  // computed with plain int sums. The cell count of 0 must not reach a division either.
  BlitSprite(zeroCells, target, std::nullopt, INT32_MAX - 3, INT32_MIN + 3);
  Surface manyCells = RandomSurface(10, 10, 8);
  // 10 / 50 is a cell width of 0, so there is no column to draw.
  manyCells.cellCount = 50;  // cells narrower than a pixel
  BlitSprite(manyCells, target, std::nullopt, 0, 0);
  EXPECT_TRUE(SamePixels(before, target));
}

TEST(BlitSprite, ShortPalettesLeaveTheMissingEntriesBlack) {
  Surface source = RandomSurface(4, 1, 9, 8, {0, 0, 0}, 0);
  // The palette now ends after 8 bytes, so indices 200 and 255 would read far beyond it.
  source.palette.resize(2 * 4);  // two entries
  std::uint8_t* row = source.RowFromTop(0);
  row[0] = 1, row[1] = 200, row[2] = 0, row[3] = 255;
  Surface target = RandomSurface(4, 1, 10, 24, {0, 0, 0}, 0);
  BlitSprite(source, target, std::nullopt, 0, 0);
  const std::uint8_t* d = target.RowFromTop(0);
  // Pixel 0 has index 1, whose blue is palette byte 4. Pixels 1 and 3, at bytes 3 and 9, have
  // missing entries and must be 0; pixel 2, at byte 6, uses entry 0.
  EXPECT_EQ(d[0], source.palette[4]);
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(d[6], source.palette[0]);
  EXPECT_EQ(d[9], 0);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// All 65536 pairs are tried, so a formula that is off by one for a single pair cannot pass.
TEST(BlendRows, TheArithmeticProductIsTheTableForEveryPair) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(BlendProduct(a, b), kBlendTable(a, b)) << a << " " << b;
}

TEST(BlendRows, RowsMatchTheTableAtEveryLengthAndParity) {
  // The lengths lie on and next to multiples of 16, so whole groups, leftovers and rows shorter
  // than a group are all covered.
  for (int bytes : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 100}) {
    // The extra pixel keeps the picture from being 0 wide when bytes is 0. A row of 24-bit pixels
    // holds at least three times the bytes needed.
    const Surface a = RandomSurface(bytes + 1, 1, 1, 24, {0, 0, 0}, 0);
    const Surface b = RandomSurface(bytes + 1, 1, 2, 24, {0, 0, 0}, 0);
    const Surface w = RandomSurface(bytes + 1, 1, 3, 24, {0, 0, 0}, 0);
    const std::uint8_t* pa = a.pixels.data();
    const std::uint8_t* pb = b.pixels.data();
    const std::uint8_t* pw = w.pixels.data();
    std::vector<std::uint8_t> out(bytes), expected(bytes);
    // The second row weighs the first and its complement to 255 weighs the third.
    BlendRowWeighted(pa, pw, pb, out.data(), bytes);
    for (int i = 0; i < bytes; ++i)
      expected[i] = std::uint8_t(Mul(pa[i], pw[i]) + Mul(pb[i], 255 - pw[i]));
    ASSERT_EQ(out, expected);
    // The threshold minus the mask byte, held to 0 to 255, weighs the first row. Threshold 0 gives
    // the second picture everywhere and 510 the first; 509 still leaves weight 254 where the mask
    // is 255. Threshold 100 with mask 30 gives 70.
    for (int t : {0, 1, 100, 255, 256, 300, 509, 510, 511, 2000}) {
      BlendRowSoftMask(pa, pw, t, pb, out.data(), bytes);
      for (int i = 0; i < bytes; ++i) {
        const int k = std::clamp(t - pw[i], 0, 255);
        expected[i] = std::uint8_t(Mul(pa[i], k) + Mul(pb[i], 255 - k));
      }
      ASSERT_EQ(out, expected) << bytes << " " << t;
    }
    for (int weight : {0, 1, 128, 254, 255}) {
      BlendRowConstant(pa, pb, out.data(), bytes, weight);
      for (int i = 0; i < bytes; ++i)
        expected[i] = std::uint8_t(Mul(pa[i], weight) + Mul(pb[i], 255 - weight));
      ASSERT_EQ(out, expected);
      for (int parity : {0, 1}) {
        // The filler 7 shows which bytes were written: parity 1 may change bytes 1, 3, 5 and so
        // on, and the others must still be 7. The expected bytes come from the constant blend just
        // above.
        std::vector<std::uint8_t> alt(bytes, 7), want(bytes, 7);
        BlendRowAlternate(pa, pb, alt.data(), bytes, weight, parity);
        for (int i = parity; i < bytes; i += 2) want[i] = expected[i];
        ASSERT_EQ(alt, want) << bytes << " " << weight << " " << parity;
      }
    }
  }
}

TEST(BlendRows, TintRowMatchesTheTableAtEveryLength) {
  for (int pixels : {0, 1, 5, 15, 16, 17, 33, 100}) {
    const Surface a = RandomSurface(pixels + 1, 1, 4, 24, {0, 0, 0}, 0);
    // Three different factors show whether the colour stays in step with the pixels, since a group
    // of 16 bytes does not end on a pixel boundary. They turn one channel black, halve one and
    // leave one unchanged.
    for (const std::array<std::uint8_t, 3>& colour : {std::array<std::uint8_t, 3>{0x99, 0x99, 0x99},
                                                      std::array<std::uint8_t, 3>{0, 128, 255}}) {
      std::vector<std::uint8_t> row(a.pixels.begin(), a.pixels.begin() + pixels * 3),
          expected = row;
      // TintRow changes the row in place, so the expected values must be computed before the call.
      for (int i = 0; i < pixels * 3; ++i) expected[i] = std::uint8_t(Mul(row[i], colour[i % 3]));
      TintRow(row.data(), pixels, colour.data());
      ASSERT_EQ(row, expected) << pixels;
    }
  }
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// The mask rule written out: the blue byte of the mask weighs the pixel.
std::vector<std::uint8_t> ReferenceMasked(const std::vector<std::uint8_t>& s,
                                          const std::vector<std::uint8_t>& m,
                                          std::vector<std::uint8_t> d, int alpha) {
  // Adding 2 to the index, rather than subtracting from the size, keeps an empty row from wrapping
  // around to a huge limit. The target is taken by value, so the caller's row stays as it was.
  for (std::size_t i = 0; i + 2 < d.size(); i += 3)
    for (int c = 0; c < 3; ++c) {
      // Mask 155 with alpha 128 gives 100 * 128 / 255 = 50, so the source counts 50 and the target
      // 205.
      const int k = alpha < 0 ? 255 - m[i] : Mul(255 - m[i], alpha);
      d[i + c] = std::uint8_t(Mul(s[i + c], k) + Mul(d[i + c], 255 - k));
    }
  return d;
}

TEST(BlendRows, MaskedRowsGiveTheRuleForEveryColourAndGreyMask) {
  // Pixel i: colour i mod 256 over i / 256 as the mask, so every pair meets at least once.
  const int pixels = 65536;
  std::vector<std::uint8_t> s(pixels * 3), m(pixels * 3), d(pixels * 3);
  for (int i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) {
      // The offset of 85 gives the three channels of a pixel different colours, so a mix-up of
      // channels shows. The sums wrap modulo 256 in the cast.
      s[i * 3 + c] = std::uint8_t(i + c * 85);
      m[i * 3 + c] = std::uint8_t(i >> 8);
      d[i * 3 + c] = std::uint8_t(i * 7 + c);
    }
  for (int alpha : {-1, 0, 1, 77, 128, 254, 255}) {
    std::vector<std::uint8_t> out = d;
    BlendMaskedRow(s.data(), m.data(), out.data(), pixels, alpha);
    ASSERT_EQ(out, ReferenceMasked(s, m, d, alpha)) << alpha;
  }
}

TEST(BlendRows, MaskedRowsMatchAtEveryLengthWithMixedMasks) {
  std::uint32_t seed = 5;
  // The generator's low bits repeat in short cycles, so the byte comes from bits 16 to 23. The
  // seed is captured by reference, so the sequence runs on through all the rounds.
  const auto next = [&] { return std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
  for (int pixels = 0; pixels <= 70; ++pixels)
    for (int kind = 0; kind < 4; ++kind)  // random, grey, runs of clear and opaque, opaque
      for (int alpha : {-1, 0, 100, 255}) {
        std::vector<std::uint8_t> s(pixels * 3), m(pixels * 3), d(pixels * 3);
        for (int i = 0; i < pixels * 3; ++i) s[i] = next(), d[i] = next(), m[i] = next();
        for (int i = 0; i < pixels && kind > 0; ++i) {
          // Kind 3 is opaque throughout. Kind 2 has 16 opaque pixels, then 16 clear ones, and so
          // on; kind 1 keeps the random first byte and makes the pixel grey with it.
          const std::uint8_t v = kind == 3 ? 0 : kind == 2 ? ((i / 16) % 2 ? 255 : 0) : m[i * 3];
          m[i * 3] = m[i * 3 + 1] = m[i * 3 + 2] = v;
        }
        // Pixel 1 now has equal blue and green bytes but a random red one, so a grey test that
        // looks at two bytes only would be caught.
        if (kind == 0 && pixels > 5) m[4] = m[3];  // a pixel that is grey in part only
        std::vector<std::uint8_t> out = d;
        BlendMaskedRow(s.data(), m.data(), out.data(), pixels, alpha);
        ASSERT_EQ(out, ReferenceMasked(s, m, d, alpha)) << pixels << " " << kind << " " << alpha;
      }
}

}  // namespace
}  // namespace korv::test
