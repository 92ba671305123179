// The bitmap writer: its bytes field by field for every depth, read back by our reader and
// by ImageMagick, and written through the atomic writer.
#include "graphics/bmp_writer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/bmp_reader.h"
#include "support/run_command.h"
#include "support/script_fixture.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// A picture of the depth whose bytes are distinct, and a palette of distinct colours.
Surface Picture(int width, int height, int bits, int paletteEntries) {
  Surface s;
  MakeBlankSurface(s, width, height, bits);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = std::uint8_t(i * 37 + 11);
  // The row padding of a bitmap holds zeros.
  const int used = (width * bits + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = used; x < s.stride; ++x) s.pixels[std::size_t(y) * s.stride + x] = 0;
  if (bits <= 8 && width * bits % 8 != 0)  // the unused bits of the last byte too
    for (int y = 0; y < height; ++y) {
      std::uint8_t& last = s.pixels[std::size_t(y) * s.stride + used - 1];
      last = std::uint8_t(last & (0xFF << (8 - width * bits % 8)));
    }
  for (int i = 0; i < paletteEntries; ++i)
    s.palette.insert(s.palette.end(),
                     {std::uint8_t(i * 5), std::uint8_t(255 - i * 3), std::uint8_t(i * 11 + 7), 0});
  return s;
}

// The colour (red, green, blue) of pixel (x, y from the top), read by the rules.
std::array<int, 3> ColourAt(const Surface& s, int x, int y) {
  const std::uint8_t* row = s.RowFromTop(y);
  auto fromPalette = [&](int index) {
    const std::size_t at = std::size_t(index) * 4;
    if (at + 3 > s.palette.size()) return std::array<int, 3>{0, 0, 0};
    return std::array<int, 3>{s.palette[at + 2], s.palette[at + 1], s.palette[at]};
  };
  switch (s.bitsPerPixel) {
    case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return fromPalette(row[x]);
    case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    default: return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
  }
}

struct Case {
  int bits, width, height, paletteEntries;
  std::uint32_t entriesWritten, fileSize;
};

// Sizes: 54 + 4 × entries + stride × height.
const Case kCases[] = {
    {1, 13, 3, 2, 2, 54 + 8 + 4 * 3},
    {1, 5, 2, 0, 2, 54 + 8 + 4 * 2},  // no palette: the depth's entries, black
    {4, 7, 3, 16, 16, 54 + 64 + 4 * 3},
    {4, 9, 2, 5, 5, 54 + 20 + 8 * 2},
    {8, 5, 3, 256, 256, 54 + 1024 + 8 * 3},
    {8, 3, 2, 0, 256, 54 + 1024 + 4 * 2},
    {8, 6, 4, 40, 40, 54 + 160 + 8 * 4},
    {24, 5, 3, 0, 0, 54 + 16 * 3},
    {24, 4, 2, 3, 0, 54 + 12 * 2},  // a colour table of a 24-bit file is not written
    {32, 3, 4, 0, 0, 54 + 12 * 4},
};

TEST(BmpWriter, LaysOutEveryDepth) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << "x" << c.height);
    const Surface s = Picture(c.width, c.height, c.bits, c.paletteEntries);
    const std::string b = EncodeBmpFile(s);
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(Le32(b, 2), c.fileSize);
    EXPECT_EQ(Le16(b, 6), 0);
    EXPECT_EQ(Le16(b, 8), 0);
    const std::uint32_t dataAt = 54 + 4 * c.entriesWritten;
    EXPECT_EQ(Le32(b, 10), dataAt);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), std::uint32_t(c.width));
    EXPECT_EQ(Le32(b, 22), std::uint32_t(c.height));
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), c.bits);
    EXPECT_EQ(Le32(b, 30), 0u);  // uncompressed
    EXPECT_EQ(Le32(b, 34), s.pixels.size());
    EXPECT_EQ(Le32(b, 38), 0u);
    EXPECT_EQ(Le32(b, 42), 0u);
    EXPECT_EQ(Le32(b, 46), c.entriesWritten);
    EXPECT_EQ(Le32(b, 50), 0u);
    std::string palette(std::size_t{c.entriesWritten} * 4, '\0');
    if (c.bits <= 8) std::copy(s.palette.begin(), s.palette.end(), palette.begin());
    EXPECT_EQ(b.substr(54, palette.size()), palette);
    EXPECT_EQ(b.substr(dataAt), std::string(s.pixels.begin(), s.pixels.end()));
  }
}

TEST(BmpWriter, ATwoByTwoPictureByteForByte) {
  Surface s = MakeBlankSurface(2, 2);
  const std::uint8_t top[] = {1, 2, 3, 4, 5, 6}, bottom[] = {7, 8, 9, 10, 11, 12};
  std::copy(std::begin(top), std::end(top), s.RowFromTop(0));
  std::copy(std::begin(bottom), std::end(bottom), s.RowFromTop(1));
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 70, 0,  0,  0,  0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0,  2,  0,  0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
      16,  0,   0,  0,  0,  0,  0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  // information header
      7,   8,   9,  10, 11, 12, 0, 0,  // the bottom row first, padded to 8 bytes
      1,   2,   3,  4,  5,  6,  0, 0};
  EXPECT_EQ(EncodeBmpFile(s), std::string(expected.begin(), expected.end()));
}

// Every depth written comes back with the same colours at every pixel.
TEST(BmpWriter, OurReaderReadsBackEveryDepth) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits");
    const Surface s = Picture(c.width, c.height, c.bits, c.paletteEntries);
    const std::string b = EncodeBmpFile(s);
    Surface back;
    ASSERT_TRUE(ReadBmp({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()}, back));
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    // The reader delivers the two depths the blitter draws and keeps the file's own.
    EXPECT_EQ(back.fileBitsPerPixel, c.bits);
    EXPECT_EQ(back.bitsPerPixel, c.bits <= 8 ? 8 : 24);
    if (c.bits == 8 || c.bits == 24) EXPECT_EQ(back.pixels, s.pixels);
    if (c.bits <= 8) EXPECT_EQ(back.PaletteCount(), int(c.entriesWritten));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(ColourAt(back, x, y), ColourAt(s, x, y));
  }
}

// ImageMagick's "rgb:" output: red, green, blue per pixel, rows from the top.
std::string MagickRgb(const fs::path& file) {
  const std::string command = "convert '" + file.string() + "' -depth 8 rgb:- 2>/dev/null";
  return korv::test::RunCommand(command).second;
}

TEST(BmpWriter, ImageMagickReadsBackEveryDepth) {
  ScriptFixture fixture;
  for (const Case& c : kCases) {
    // Readers differ on indices past a short palette; those pictures are read back above.
    if (c.bits <= 8 && c.paletteEntries != 0 && c.paletteEntries < (1 << c.bits)) continue;
    SCOPED_TRACE(testing::Message() << c.bits << " bits");
    const Surface s = Picture(c.width, c.height, c.bits, c.paletteEntries);
    ASSERT_TRUE(WriteBmpFile(fixture.engine(), s, "pic.bmp"));
    std::string expected;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int v : ColourAt(s, x, y)) expected.push_back(char(v));
    EXPECT_EQ(MagickRgb(fixture.nullPlatform().gameFolder() / "pic.bmp"), expected);
  }
}

TEST(BmpWriter, WritesThroughTheAtomicWriterAndNothingForAnEmptyPicture) {
  ScriptFixture fixture;
  const fs::path folder = fixture.nullPlatform().gameFolder();
  ASSERT_TRUE(WriteBmpFile(fixture.engine(), MakeBlankSurface(3, 3), "Out.BMP"));
  EXPECT_EQ(fs::file_size(folder / "Out.BMP"), 54u + 12 * 3);
  // The existing file is found in any letter case and replaced.
  ASSERT_TRUE(WriteBmpFile(fixture.engine(), MakeBlankSurface(1, 1), "out.bmp"));
  EXPECT_EQ(fs::file_size(folder / "Out.BMP"), 54u + 4);
  EXPECT_FALSE(WriteBmpFile(fixture.engine(), Surface{}, "out.bmp"));
  EXPECT_EQ(fs::file_size(folder / "Out.BMP"), 54u + 4);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace korv::test
