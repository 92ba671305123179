// The glyph service: which face a name draws with, sizes, orientation and bad input.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/fonts/freetype_fonts.h"

namespace korv {
namespace {

const std::string kMono = "WenQuanYi Micro Hei Mono";
// Texts go to DrawCell as code page 936 bytes, so the literals are converted once here. This one
// fills one cell, while kHanzi needs two and is drawn with cells = 2.
const std::string kHan = Utf8ToCp936("汉");
const std::string kHanzi = Utf8ToCp936("汉字");
// The built-in default face, "ＭＳ ゴシック" in code page 932.
const std::string kDefaultFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// One coverage byte per pixel, rows packed without padding, so the stride equals the width.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // Sums the coverage values rather than counting pixels. The 0L start makes the sum run in long,
  // since a byte would overflow at once.
  long Ink() const { return std::accumulate(pixels.begin(), pixels.end(), 0L); }
  // No bounds check: callers keep x and y inside the picture.
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Height comes before width, and width is that of a half-width letter: Request(kMono, 60, 30)
// describes a 60 × 60 full cell.
FontRequest Request(const std::string& face, int height, int width) {
  FontRequest font;
  font.cp936Face = face;
  font.height = height;
  font.width = width;
  return font;
}

// The cell drawn at (0, 0) into a picture of its own size (vertical: turned measures).
Picture Draw(Fonts& fonts, const FontRequest& font, const std::string& text, int cells = 1) {
  Picture p;
  // For height 60, width 30 and two cells, along is 120 and across 60: a 120 × 60 picture, or 60 ×
  // 120 when vertical.
  const int along = 2 * font.width * cells, across = font.height;
  p.width = font.vertical ? across : along;
  p.height = font.vertical ? along : across;
  // DrawCell keeps the larger of the old and new values, so the picture must start at zero to hold
  // the glyph alone.
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  fonts.DrawCell(font, text, p.pixels.data(), p.width, p.height, p.width, 0, 0);
  return p;
}

class FontsTest : public ::testing::Test {
 protected:
  FreetypeFonts fonts;
};

TEST_F(FontsTest, AnInstalledFamilyIsUsedInAnyLetterCase) {
  const Picture mono = Draw(fonts, Request(kMono, 60, 30), "Ag");
  const Picture sans = Draw(fonts, Request("DejaVu Sans", 60, 30), "Ag");
  const Picture lower = Draw(fonts, Request("dejavu sans", 60, 30), "Ag");
  EXPECT_GT(mono.Ink(), 0);
  EXPECT_GT(sans.Ink(), 0);
  // Without this, the letter-case check below would also pass if both spellings merely fell back
  // to the same face.
  EXPECT_NE(mono.pixels, sans.pixels);
  EXPECT_EQ(sans.pixels, lower.pixels);
  // The face's Chinese name in code page 936, and its traditional name in code page 932
  // (valid but meaningless as 936, so found on the second try).
  const std::string chinese = Utf8ToCp936("文泉驿等宽微米黑");
  const std::string japanese = "\x95\xb6\x90\xf2\xe9\x83\x93\x99\xed\x8e\x94\xf7\x95\xc4\xee\xec";
  EXPECT_EQ(Draw(fonts, Request(chinese, 60, 30), "Ag").pixels, mono.pixels);
  EXPECT_EQ(Draw(fonts, Request(japanese, 60, 30), "Ag").pixels, mono.pixels);
}

TEST_F(FontsTest, UnknownNamesFallBackToTheChineseFace) {
  const Picture expected = Draw(fonts, Request(kMono, 60, 30), kHanzi, 2);
  // Two blank pictures would compare equal, so the reference must have ink first.
  ASSERT_GT(expected.Ink(), 0);
  const std::string names[] = {Utf8ToCp936("宋体"), kDefaultFace, "", "@" + kMono,
                               "No Such Face At All"};
  for (const std::string& name : names) {
    SCOPED_TRACE(Cp936ToUtf8(name));
    EXPECT_EQ(Draw(fonts, Request(name, 60, 30), kHanzi, 2).pixels, expected.pixels);
  }
}

TEST_F(FontsTest, TheCellHoldsTheGlyphAndHalfWidthLettersTakeHalfOfIt) {
  // The picture is 78 × 78, so the halves are columns 0 to 38 and 39 to 77.
  const Picture han = Draw(fonts, Request(kMono, 78, 39), kHan);
  const Picture a = Draw(fonts, Request(kMono, 78, 39), "A");
  // Total coverage in columns from (included) to to (excluded), over the full height.
  auto columns = [](const Picture& p, int from, int to) {
    long ink = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = from; x < to; ++x) ink += p.At(x, y);
    return ink;
  };
  // An ideograph must reach into both halves, while a letter must leave the right one wholly
  // empty.
  EXPECT_GT(columns(han, 0, 39), 0);
  EXPECT_GT(columns(han, 39, 78), 0);
  EXPECT_GT(columns(a, 0, 39), 0);
  EXPECT_EQ(columns(a, 39, 78), 0);
  // Two letters: the second one starts a half cell on.
  const Picture ab = Draw(fonts, Request(kMono, 78, 39), "AA");
  for (int y = 0; y < 78; ++y)
    for (int x = 0; x < 39; ++x) ASSERT_EQ(ab.At(x + 39, y), a.At(x, y)) << x << "," << y;
}

TEST_F(FontsTest, BoldHasAtLeastTheInkOfRegular) {
  for (const std::string& text : {kHan, std::string("Ag")}) {
    // bold is copied from regular in the same declaration, so the two requests differ only in the
    // flag set below.
    FontRequest regular = Request(kMono, 78, 39), bold = regular;
    bold.bold = true;
    EXPECT_GT(Draw(fonts, bold, text).Ink(), Draw(fonts, regular, text).Ink());
  }
}

TEST_F(FontsTest, VerticalTurnsHalfWidthLettersAndKeepsFullWidthOnesUpright) {
  FontRequest across = Request(kMono, 60, 30), down = across;
  down.vertical = true;
  for (const std::string& text : {std::string("A"), std::string("gQ")}) {
    SCOPED_TRACE(text);
    const Picture flat = Draw(fonts, across, text);
    const Picture turned = Draw(fonts, down, text);
    // The loops below index turned by flat's height, and At does not check. With 60 × 60 pictures,
    // flat (0, 0) lands at (59, 0) and flat (59, 0) at (59, 59).
    ASSERT_EQ(turned.width, flat.height);
    ASSERT_GT(flat.Ink(), 0);
    // Turned a quarter clockwise: the flat picture's (x, y) is the turned one's (h - 1 - y, x).
    for (int y = 0; y < flat.height; ++y)
      for (int x = 0; x < flat.width; ++x)
        ASSERT_EQ(turned.At(flat.height - 1 - y, x), flat.At(x, y)) << x << "," << y;
  }
  // A square cell: the upright ideograph is the horizontal one.
  EXPECT_EQ(Draw(fonts, down, kHan).pixels, Draw(fonts, across, kHan).pixels);
}

TEST_F(FontsTest, WithoutAntialiasingEveryPixelIsEmptyOrFull) {
  FontRequest font = Request(kMono, 26, 13);
  font.antialias = false;
  for (bool bold : {false, true}) {
    font.bold = bold;
    const Picture p = Draw(fonts, font, kHan);
    // An empty picture would satisfy the check below, so some ink is required first.
    EXPECT_GT(p.Ink(), 0);
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(),
                            [](std::uint8_t c) { return c == 0 || c == 255; }));
  }
}

TEST_F(FontsTest, DrawingKeepsTheLargerValueAndIsClipped) {
  // Prefilled with 100 to show both sides of the rule: weaker coverage must leave 100 in place,
  // and stronger coverage must replace it.
  std::vector<std::uint8_t> buffer(40 * 30, 100);
  // The 60 × 60 cell starts at (-20, -15), so it is cut on all four sides: its columns 20 to 59
  // and rows 15 to 44 cover the whole 40 × 30 buffer.
  fonts.DrawCell(Request(kMono, 60, 30), kHan, buffer.data(), 40, 30, 40, -20, -15);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t c) { return c >= 100; }));
  EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t c) { return c > 100; }));
  // Wholly outside, and a stride wider than the picture.
  std::vector<std::uint8_t> wide(48 * 30, 0);
  fonts.DrawCell(Request(kMono, 60, 30), kHan, wide.data(), 40, 30, 48, 5000, -5000);
  // The cell would reach column 69, but the picture ends at column 39. Columns 40 to 47 are row
  // padding, which clipping by the stride instead of the width would overwrite.
  fonts.DrawCell(Request(kMono, 60, 30), kHan, wide.data(), 40, 30, 48, 10, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 40; x < 48; ++x) EXPECT_EQ(wide[y * 48 + x], 0);
}

TEST_F(FontsTest, BadTextAndSizesDrawWithoutFault) {
  const std::string texts[] = {"",
                               "\x81",
                               "\xB9",
                               "\xFF",
                               "\x80",
                               "\x81\x20",
                               "A\x81",
                               " ",
                               "\t\n",
                               "\xA1\xA1",
                               std::string("\0\0", 2),
                               kHanzi + kHanzi + "ABC"};
  // Pairs of height and width, in the order Request takes them.
  const int sizes[][2] = {{0, 0}, {1, 1}, {2, 0}, {-5, -5}, {2000, 2000}, {100000, 3}, {3, 100000}};
  // The buffer stays 64 × 64 for every size, so the huge cells also depend on clipping.
  std::vector<std::uint8_t> buffer(64 * 64, 0);
  for (const std::string& text : texts) {
    for (const auto& size : sizes) {
      // 12 texts, 7 sizes and 2 directions make 168 draws.
      for (bool vertical : {false, true}) {
        FontRequest font = Request(kMono, size[0], size[1]);
        font.vertical = vertical;
        font.bold = true;
        fonts.DrawCell(font, text, buffer.data(), 64, 64, 64, 3, 3);
      }
    }
  }
  // A null target with a nonzero size must be tolerated too.
  fonts.DrawCell(Request(kMono, 20, 10), kHan, nullptr, 64, 64, 64, 0, 0);
  fonts.DrawCell(Request(kMono, 20, 10), kHan, buffer.data(), 64, 64, 10, 0,
                 0);  // stride too small
  // No pixels are compared: the test passes when every call above returns.
  SUCCEED();
}

}  // namespace
}  // namespace korv
