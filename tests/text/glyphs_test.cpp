// Cell coverage: the supersampled reduction, the plain style, the cache and its limits.
#include "text/glyphs.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "platform/codepage.h"
#include "support/script_fixture.h"

namespace korv {
namespace {

const std::string kMono = "WenQuanYi Micro Hei Mono";

// Copies the coverage row after row, with no padding between rows. The copy can still be compared
// after ClearGlyphs or after many other cells, when the pointer in the coverage is no longer to be
// relied on.
std::vector<std::uint8_t> Bytes(const GlyphCoverage& c) {
  return {c.bytes, c.bytes + static_cast<std::size_t>(c.width) * c.height};
}

// The 0L start value makes the sum a long; a start value of byte type would wrap past 255.
long Ink(const std::vector<std::uint8_t>& bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), 0L);
}

GlyphStyle Style(int width, int height, bool bold = false, bool vertical = false) {
  GlyphStyle style;
  style.face = kMono;
  style.width = width;
  style.height = height;
  style.bold = bold;
  style.vertical = vertical;
  return style;
}

// The reduction written straight from its rule: the glyph at three times the cell, then each
// output pixel the 1 2 1 / 2 4 2 / 1 2 1 weighted sum of its 3 × 3 block, shifted right by 4.
std::vector<std::uint8_t> Reference(Fonts& fonts, const GlyphStyle& style,
                                    const std::string& cell) {
  const int sw = 3 * style.width, sh = 3 * style.height;
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(sw) * sh, 0);
  FontRequest font;
  font.cp936Face = style.face;
  // A vertical cell swaps the axes: the font's height comes from the cell's width. The halving is
  // integer division, so a 13 × 17 cell asks for height 51 and width 39 / 2 = 19.
  font.height = style.vertical ? 3 * style.width : 3 * style.height;
  font.width = style.vertical ? 3 * style.height / 2 : 3 * style.width / 2;
  font.bold = style.bold;
  font.vertical = style.vertical;
  fonts.DrawCell(font, cell, scratch.data(), sw, sh, sw, 0, 0);
  // Bold is a second pass one scratch pixel over, a third of a pixel in the finished cell.
  if (style.bold) fonts.DrawCell(font, cell, scratch.data(), sw, sh, sw, 1, 0);
  // The weights add up to 16, so a block full of 255 gives 4080 / 16 = 255 and the result fits a
  // byte. A lone centre pixel gives 1020 / 16 = 63, the fraction dropped.
  const int weight[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  std::vector<std::uint8_t> out;
  for (int j = 0; j < style.height; ++j) {
    for (int i = 0; i < style.width; ++i) {
      int sum = 0;
      // For i = 2, j = 1 in a cell 26 wide, sw is 78 and the block covers scratch rows 3 to 5 and
      // columns 6 to 8, starting at index 3 * 78 + 6 = 240.
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
          sum += weight[dy][dx] * scratch[static_cast<std::size_t>(3 * j + dy) * sw + 3 * i + dx];
      out.push_back(static_cast<std::uint8_t>(sum / 16));
    }
  }
  return out;
}

class GlyphsTest : public ::testing::Test {
 protected:
  Engine& engine() { return fixture.engine(); }
  // Dereferences the service, so it must not be called once a test has set that pointer to null.
  Fonts& fonts() { return *engine().platform.fonts; }
  test::ScriptFixture fixture;
};

TEST_F(GlyphsTest, SupersampledCoverageIsTheReductionOfTheTripleSizeGlyph) {
  struct Case {
    int width, height;
    bool bold, vertical;
    const char* utf8;
  } cases[] = {{26, 26, false, false, "汉"}, {26, 26, true, false, "字"},
               {20, 24, false, false, "Ag"}, {13, 17, true, false, "。"},
               {26, 26, false, true, "汉"},  {24, 30, true, true, "AB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const GlyphStyle style = Style(c.width, c.height, c.bold, c.vertical);
    const std::string cell = Utf8ToCp936(c.utf8);
    const GlyphCoverage coverage = CellCoverage(engine(), style, cell);
    // Both sizes are asserted before the bytes are read, because Bytes takes its length from them.
    ASSERT_EQ(coverage.width, c.width);
    ASSERT_EQ(coverage.height, c.height);
    const std::vector<std::uint8_t> expected = Reference(fonts(), style, cell);
    // Without ink in the reference, two blank cells would compare equal and prove nothing.
    EXPECT_GT(Ink(expected), 0);
    EXPECT_EQ(Bytes(coverage), expected);
  }
}

TEST_F(GlyphsTest, BoldCellsHaveAtLeastTheInkOfRegularOnes) {
  for (const char* utf8 : {"汉", "字", "Ag"}) {
    const std::string cell = Utf8ToCp936(utf8);
    const long regular = Ink(Bytes(CellCoverage(engine(), Style(26, 26), cell)));
    const long bold = Ink(Bytes(CellCoverage(engine(), Style(26, 26, true), cell)));
    EXPECT_GT(regular, 0) << utf8;
    EXPECT_GE(bold, regular) << utf8;
  }
}

TEST_F(GlyphsTest, ThePlainStyleIsDrawnOnceWithoutAntialiasing) {
  GlyphStyle style = Style(26, 26);
  style.supersampled = false;
  const std::vector<std::uint8_t> bytes = Bytes(CellCoverage(engine(), style, Utf8ToCp936("汉")));
  // Checked first because a blank cell would also pass the test for 0 and 255 below.
  EXPECT_GT(Ink(bytes), 0);
  EXPECT_TRUE(
      std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c == 0 || c == 255; }));
  // A different entry from the supersampled cell.
  EXPECT_NE(bytes, Bytes(CellCoverage(engine(), Style(26, 26), Utf8ToCp936("汉"))));
}

TEST_F(GlyphsTest, RepeatedCellsComeFromTheCache) {
  const std::string han = Utf8ToCp936("汉"), zi = Utf8ToCp936("字");
  const GlyphCoverage first = CellCoverage(engine(), Style(26, 26), han);
  const std::vector<std::uint8_t> bytes = Bytes(first);
  CellCoverage(engine(), Style(26, 26), zi);
  CellCoverage(engine(), Style(26, 26, true), han);
  const GlyphCoverage again = CellCoverage(engine(), Style(26, 26), han);
  // The same pointer means the entry was found again, not drawn anew, although another character
  // and the bold form of this one were requested in between.
  EXPECT_EQ(again.bytes, first.bytes);
  EXPECT_EQ(Bytes(again), bytes);
  // A cell is two bytes: what follows them is not part of it.
  EXPECT_EQ(CellCoverage(engine(), Style(26, 26), han + "xyz").bytes, first.bytes);
  ClearGlyphs(engine());
  // After the clear only the contents are compared, since a redrawn cell may lie at another
  // address.
  EXPECT_EQ(Bytes(CellCoverage(engine(), Style(26, 26), han)), bytes);
}

TEST_F(GlyphsTest, ManyDistinctCellsStayWithinTheBudget) {
  // 1100 distinct characters at 160 px: more than the cache keeps, so it starts again, and
  // a dropped cell comes back the same.
  GlyphStyle style = Style(160, 160);
  // The plain style keeps the test cheap. At one byte a pixel a cell takes 25,600 bytes, so 1100
  // cells come to 28,160,000.
  style.supersampled = false;
  auto cell = [](int n) {
    // Each lead byte covers 94 trail bytes, 0xA1 to 0xFE: n = 93 gives B0 FE, n = 94 gives B1 A1
    // and n = 1099 gives BB E2, so no two cells are alike.
    return std::string{static_cast<char>(0xB0 + n / 94), static_cast<char>(0xA1 + n % 94)};
  };
  const std::vector<std::uint8_t> first = Bytes(CellCoverage(engine(), style, cell(0)));
  EXPECT_GT(Ink(first), 0);
  for (int n = 1; n < 1100; ++n) ASSERT_EQ(CellCoverage(engine(), style, cell(n)).width, 160);
  EXPECT_EQ(Bytes(CellCoverage(engine(), style, cell(0))), first);
}

TEST_F(GlyphsTest, OddCellsAndSizesDoNotFault) {
  // The explicit length 2 keeps the cell that starts with a zero byte; built from the bare
  // literal, the string would be empty.
  const std::string cells[] = {"\x81", "\xB9", std::string("\0A", 2), "", "\xFF\xFF", "A"};
  const int sizes[][2] = {{0, 26}, {26, 0}, {1, 1}, {2, 2}, {-4, 26}, {2000, 2000}};
  for (const auto& size : sizes) {
    for (const std::string& cell : cells) {
      for (bool vertical : {false, true}) {
        GlyphStyle style = Style(size[0], size[1], true, vertical);
        const GlyphCoverage c = CellCoverage(engine(), style, cell);
        EXPECT_GE(c.width, 0);
        EXPECT_LE(c.width, 512);
        EXPECT_LE(c.height, 512);
        // The pointer must be set even where the cell has no pixels, as with a width of 0.
        EXPECT_NE(c.bytes, nullptr);
      }
    }
  }
  // The clamped cell still holds the glyph.
  EXPECT_GT(Ink(Bytes(CellCoverage(engine(), Style(2000, 2000), Utf8ToCp936("汉")))), 0);
}

TEST_F(GlyphsTest, WithoutAFontServiceEveryCellIsBlank) {
  fixture.nullPlatform().platform().fonts = nullptr;
  const GlyphCoverage c = CellCoverage(engine(), Style(26, 26, true), Utf8ToCp936("汉"));
  // The requested size is kept without a font service; only the ink is missing.
  ASSERT_EQ(c.width, 26);
  ASSERT_EQ(c.height, 26);
  EXPECT_EQ(Ink(Bytes(c)), 0);
}

}  // namespace
}  // namespace korv
