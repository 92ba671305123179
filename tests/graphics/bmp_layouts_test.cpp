// The bitmap reader over every common layout, written byte by byte here and compared pixel
// for pixel with the same file decoded by ImageMagick's `convert`; CMYK and YCCK JPEG files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "graphics/bmp_reader.h"
#include "graphics/picture_files.h"
#include "graphics/picture_fixtures.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Bitmap fields are stored low byte first whatever the machine's own order: 0x0102 becomes the
// bytes 02 01.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>((v >> 8) & 255);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Describes one bitmap file for MakeBmp to write. Compression 1 is RLE8, 2 is RLE4, 3 is bit
// fields and 6 is bit fields with alpha. A header size of 12 selects the OS/2 form, which has no
// room for a compression, a palette count or masks.
struct Layout {
  const char* name;
  int bits;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool topDown = false;
  std::uint32_t gap = 0;  // bytes between the palette and the rows
  int paletteCount = 0;   // 0: the full palette of the depth
  bool deltas = false;    // RLE: line ends early, a delta and an early end of bitmap
};

// A picture of that layout: random palette and indices, or random pixel words.
std::string MakeBmp(const Layout& l, int width, int height, unsigned seed) {
  // The palette is drawn first, then the pixels, and the compression plays no part in it. The same
  // seed therefore gives the same picture under compression 6 and 3, which the layout test relies
  // on.
  std::mt19937 random(seed);
  const bool os2 = l.headerSize == 12;
  const bool paletted = l.bits <= 8;
  // With no count given the palette is full: 16 colours at 4 bits.
  const int colours = paletted ? (l.paletteCount ? l.paletteCount : 1 << l.bits) : 0;
  std::string palette;
  for (int i = 0; i < colours; ++i) {
    for (int c = 0; c < 3; ++c) palette += static_cast<char>(random());
    // Palette entries are 4 bytes with a zero at the end, but only 3 bytes in OS/2 files.
    if (!os2) palette += '\0';
  }
  std::vector<std::vector<std::uint32_t>> values(height, std::vector<std::uint32_t>(width));
  for (auto& row : values)
    for (auto& v : row) {
      v = static_cast<std::uint32_t>(random());
      // This keeps each index inside a shortened palette: with 5 colours no pixel is above 4.
      if (paletted) v %= static_cast<std::uint32_t>(colours);
    }
  // Runs of one index now and then, so that RLE has runs as well as stretches.
  for (auto& row : values)
    for (int x = 1; x < width; ++x)
      if (random() % 3 == 0) row[x] = row[x - 1];
  std::string rows;
  const bool rle = l.compression == 1 || l.compression == 2;
  // Rows are padded to 4 bytes: 13 pixels at 24 bits take 39 bytes, and (312 + 31) / 32 * 4 gives
  // 40.
  const int stride = ((l.bits * width + 31) / 32) * 4;
  for (int i = 0; i < height; ++i) {
    // Values are kept top row first, while a normal bitmap stores the bottom row first.
    const int y = l.topDown ? i : height - 1 - i;  // the file's i-th row
    const auto& row = values[y];
    if (rle && l.deltas && i == height - 1) {
      // The last row: two pixels, a delta 3 to the right, one more, the end of the bitmap.
      const char a = static_cast<char>(l.compression == 2 ? row[0] << 4 | row[0] : row[0]);
      // A zero byte starts an escape: 2 is a delta, followed by the steps right and up, and 1 ends
      // the bitmap. The picture gets pixels 0, 1 and 5 of this row, and the rest is never written.
      // For RLE4 the index stands in both halves of the byte.
      rows += std::string{'\2', a, '\0', '\2', '\3', '\0', '\1', a, '\0', '\1'};
      continue;
    }
    if (rle) {
      const bool four = l.compression == 2;
      const int perByte = four ? 2 : 1;
      int x = 0;
      while (x < width) {
        // The count is a single byte, so a run stops at 255.
        int run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        // A stretch needs at least 3 pixels, because the counts 0, 1 and 2 after a zero byte mean
        // end of line, end of bitmap and delta. One or two pixels left at the end of a row
        // therefore go out as runs.
        if (run >= 2 || width - x < 3) {
          rows += static_cast<char>(run);
          rows += static_cast<char>(four ? row[x] << 4 | row[x] : row[x]);
          x += run;
          continue;
        }
        int n = 3;  // an absolute stretch of at least 3 pixels
        while (x + n < width && n < 40 && row[x + n] != row[x + n - 1]) ++n;
        rows += '\0';
        rows += static_cast<char>(n);
        std::string stretch;
        // RLE4 packs two pixels into a byte, the first in the high half. An odd last pixel gets 0
        // beside it, which the count tells the reader to ignore.
        for (int k = 0; k < n; k += perByte) {
          std::uint32_t b = row[x + k];
          if (four) b = b << 4 | (k + 1 < n ? row[x + k + 1] : 0);
          stretch += static_cast<char>(b);
        }
        // A stretch is padded to an even number of bytes: 5 pixels of RLE4 take 3 bytes and one of
        // padding. Without it the reader would take the next code from the wrong place.
        if (stretch.size() % 2) stretch += '\0';
        rows += stretch;
        x += n;
      }
      // The length is given because the text consists of zero bytes, at which a plain literal
      // would end.
      rows += std::string("\0\0", 2);
      continue;
    }
    // The zero fill serves as the row padding, and the 1-bit and 4-bit cases need it because they
    // only set bits.
    std::string line(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = row[x];
      switch (l.bits) {
        // The leftmost pixel is in the highest bit: pixel 9 is bit 6 of byte 1.
        case 1: line[x / 8] |= static_cast<char>((v & 1) << (7 - x % 8)); break;
        case 4: line[x / 2] |= static_cast<char>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = static_cast<char>(v); break;
        case 16:
          line[x * 2] = static_cast<char>(v);
          line[x * 2 + 1] = static_cast<char>(v >> 8);
          break;
        case 24:
          for (int c = 0; c < 3; ++c) line[x * 3 + c] = static_cast<char>(v >> (8 * c));
          break;
        default:
          for (int c = 0; c < 4; ++c) line[x * 4 + c] = static_cast<char>(v >> (8 * c));
      }
    }
    rows += line;
  }
  // The delta rows have already written their own end of bitmap.
  if (rle && !l.deltas) rows += std::string("\0\1", 2);
  const bool maskFields = l.compression == 3 || l.compression == 6;
  std::string info;
  Put32(info, l.headerSize);
  if (os2) {
    Put16(info, width);
    Put16(info, height);
    Put16(info, 1);
    Put16(info, l.bits);
  } else {
    Put32(info, width);
    // A negative height marks rows stored from the top down.
    Put32(info, l.topDown ? -height : height);
    Put16(info, 1);
    Put16(info, l.bits);
    Put32(info, l.compression);
    Put32(info, static_cast<std::uint32_t>(rows.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, l.paletteCount);
    Put32(info, 0);
    // The longer headers hold the masks inside them, right after the first 40 bytes. The four
    // letters are the sRGB colour space tag, stored low byte first.
    if (l.headerSize > 40) {
      for (std::uint32_t m : l.masks) Put32(info, m);
      info += "BGRs";
    }
    // Fills the rest of a V4 or V5 header with zeros; the 12-byte and 40-byte forms already have
    // their full length.
    info.resize(l.headerSize, '\0');
    // A 40-byte header is followed by its masks, three or four depending on the compression. They
    // are added to the header text so that the row offset below counts them.
    if (l.headerSize == 40 && maskFields)
      for (int i = 0; i < (l.compression == 6 ? 4 : 3); ++i) Put32(info, l.masks[i]);
  }
  // The file header takes 14 bytes, so a plain 24-bit picture starts at 54, and an 8-bit one with
  // 1024 palette bytes and a gap of 6 at 1084.
  const std::uint32_t offset =
      static_cast<std::uint32_t>(14 + info.size() + palette.size() + l.gap);
  std::string file = "BM";
  Put32(file, static_cast<std::uint32_t>(offset + rows.size()));
  Put32(file, 0);
  Put32(file, offset);
  // The gap is filled with a non-zero byte, so a reader that starts right after the palette
  // instead of at the offset gets wrong pixels.
  return file + info + palette + std::string(l.gap, '\x55') + rows;
}

// The picture ImageMagick reads from the bytes: red, green, blue a pixel, rows top-down.
std::string DecodedByImageMagick(const std::string& bmp, const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("korv-bmp-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path in = folder / (name + ".bmp"), out = folder / (name + ".rgb");
  WriteFile(in, bmp);
  // A stream that ends early makes it complain, but it still writes what it decoded.
  const std::string command =
      "convert 'bmp:" + in.string() + "' -depth 8 'rgb:" + out.string() + "' 2>/dev/null";
  // Only a failure to start the command returns here. If convert writes no file, the read below
  // yields an empty string, which the callers' size or content checks catch.
  if (std::system(command.c_str()) == -1) return "";
  std::ifstream file(out, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  fs::remove_all(folder);
  return bytes.str();
}

// The Surface as red, green, blue, rows top-down, through the palette for 8-bit pictures.
std::string AsRgb(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.RowFromTop(y);
    for (int x = 0; x < s.width; ++x) {
      // Surfaces and palettes store blue, green, red, so the bytes are swapped on output. The
      // checked palette access throws if an index has no entry.
      const std::uint8_t* p = s.bitsPerPixel == 8 ? &s.palette.at(row[x] * 4u) : row + x * 3;
      out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
  }
  return out;
}

// The span only points into the string, which must outlive it. A temporary passed inside a call
// lives until that call's statement ends.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

constexpr std::uint32_t kV4 = 108, kV5 = 124;

// The values follow the field order of Layout: name, bits, compression, header size, masks,
// top-down, gap, palette count, deltas. Trailing ones left out keep their defaults.
const Layout kLayouts[] = {
    {"1-bit", 1},
    {"1-bit top-down", 1, 0, 40, {}, true},
    {"4-bit", 4},
    {"4-bit of 5 colours", 4, 0, 40, {}, false, 0, 5},
    {"8-bit", 8},
    {"8-bit with a gap", 8, 0, 40, {}, false, 6},
    {"8-bit of 20 colours, top-down", 8, 0, 40, {}, true, 0, 20},
    {"RLE8", 8, 1},
    {"RLE8 with a delta", 8, 1, 40, {}, false, 0, 0, true},
    {"RLE4", 4, 2},
    {"RLE4 with a delta", 4, 2, 40, {}, false, 0, 0, true},
    {"16-bit 555", 16},
    {"16-bit 565", 16, 3, 40, {0xF800, 0x07E0, 0x001F}},
    {"16-bit 444 bit fields, V4", 16, 3, kV4, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {"16-bit 555 bit fields, top-down", 16, 3, 40, {0x7C00, 0x03E0, 0x001F}, true},
    {"24-bit", 24},
    {"24-bit top-down with a gap", 24, 0, 40, {}, true, 10},
    {"24-bit V5", 24, 0, kV5},
    {"32-bit", 32},
    {"32-bit bit fields", 32, 3, 40, {0xFF0000, 0xFF00, 0xFF}},
    {"32-bit bit fields RGBX", 32, 3, 40, {0xFF000000, 0xFF0000, 0xFF00}},
    {"32-bit 10-10-10 bit fields, V5", 32, 3, kV5, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"32-bit with alpha, V5", 32, 3, kV5, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {"32-bit alpha bit fields", 32, 6, 40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {"8-bit V4", 8, 0, kV4},
    {"OS/2 1-bit", 1, 0, 12},
    {"OS/2 4-bit", 4, 0, 12},
    {"OS/2 8-bit", 8, 0, 12},
    {"OS/2 24-bit", 24, 0, 12},
};

TEST(BmpLayouts, EveryLayoutDrawsAsImageMagickReadsIt) {
  unsigned seed = 1;
  for (const Layout& l : kLayouts) {
    // Width 13 leaves unused bits and padding at the end of a 1-bit row, 64 fills such a row
    // exactly, and 1 is the narrowest possible.
    for (auto [width, height] : {std::pair{13, 7}, std::pair{1, 3}, std::pair{64, 5}}) {
      const std::string bmp = MakeBmp(l, width, height, ++seed);
      // ImageMagick cannot read alpha bit fields: the same file with plain bit fields instead.
      Layout asRead = l;
      if (l.compression == 6) asRead.compression = 3;
      std::string expected =
          DecodedByImageMagick(MakeBmp(asRead, width, height, seed), "case" + std::to_string(seed));
      // It shifts 4-bit fields without repeating their bits (15 becomes 240, not 255).
      if (l.bits == 16 && l.masks[2] == 0x000F)
        for (char& c : expected) c = static_cast<char>((c & 0xF0) | ((c >> 4) & 0x0F));
      // Stops here when convert produced nothing or too little, before the pixels are compared.
      ASSERT_EQ(expected.size(), std::size_t(width) * height * 3) << l.name;
      Surface s;
      ASSERT_TRUE(ReadBmp(Bytes(bmp), s)) << l.name;
      // Depths up to 8 all become one index byte a pixel, and deeper ones become 24-bit; the depth
      // of the file is kept separately.
      EXPECT_EQ(s.bitsPerPixel, l.bits <= 8 ? 8 : 24) << l.name;
      EXPECT_EQ(s.fileBitsPerPixel, l.bits) << l.name;
      ASSERT_EQ(std::pair(s.width, s.height), std::pair(width, height)) << l.name;
      const std::string ours = AsRgb(s);
      if (l.masks[0] == 0x3FF00000) {
        // Fields wider than 8 bits: korv keeps the top 8 bits; ImageMagick goes through 16
        // bits and ends at most 1 lower.
        ASSERT_EQ(ours.size(), expected.size());
        // The difference is compared as unsigned, so a negative one turns into a huge number and
        // fails: ours may be equal or 1 higher, never lower.
        for (std::size_t i = 0; i < ours.size(); ++i)
          EXPECT_LE(std::uint8_t(ours[i]) - std::uint8_t(expected[i]), 1u) << l.name << i;
        continue;
      }
      EXPECT_EQ(ours, expected) << l.name << " " << width << "×" << height;
    }
  }
}

TEST(BmpLayouts, FilesImageMagickWritesAreReadAsItReadsThem) {
  const fs::path folder = fs::temp_directory_path() / ("korv-im-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string source = (folder / "source.png").string();
  ASSERT_EQ(
      std::system(
          ("convert -size 37x11 plasma:fractal -seed 3 '" + source + "' 2>/dev/null").c_str()),
      0);
  // The second word is the format prefix for convert. Together they give run-length files with up
  // to 256 and 16 colours, an older header, 565 bit fields, an alpha channel and plain colour.
  const std::pair<const char*, const char*> writes[] = {
      {"-type palette -compress RLE", "bmp3"},
      {"-colors 16 -type palette -compress RLE", "bmp3"},
      {"-type palette", "bmp2"},
      {"-define bmp:subtype=RGB565", "bmp"},
      {"-alpha on", "bmp"},
      {"-type truecolor", "bmp3"},
  };
  for (auto [options, format] : writes) {
    const std::string out = (folder / "out.bmp").string();
    const std::string command = std::string("convert '") + source + "' " + options + " '" + format +
                                ":" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << options;
    std::ifstream file(out, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string bmp = bytes.str();
    Surface s;
    ASSERT_TRUE(ReadBmp(Bytes(bmp), s)) << options;
    // The helper works in a folder of its own and deletes only that, so the source picture here
    // survives for the next round.
    EXPECT_EQ(AsRgb(s), DecodedByImageMagick(bmp, "written")) << options << " " << format;
  }
  fs::remove_all(folder);
}

TEST(CmykJpeg, InvertedInksBecomeTheColoursImageMagickShows) {
  const fs::path folder = fs::temp_directory_path() / ("korv-cmyk-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string jpeg = (folder / "cmyk.jpg").string();
  // ImageMagick writes CMYK files with Adobe's marker and inverted inks.
  for (const char* colourSpace : {"CMYK"}) {
    // Quality 100 keeps the JPEG loss small; both decoders then start from the same file.
    const std::string command = "convert -size 40x24 plasma:fractal -seed 5 -colorspace " +
                                std::string(colourSpace) + " -quality 100 '" + jpeg +
                                "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(jpeg, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    Surface s;
    ASSERT_TRUE(DecodeJpegPicture(Bytes(bytes.str()), s)) << colourSpace;
    const std::string rgb = (folder / "cmyk.rgb").string();
    ASSERT_EQ(std::system(
                  ("convert '" + jpeg + "' -colorspace sRGB -depth 8 'rgb:" + rgb + "' 2>/dev/null")
                      .c_str()),
              0);
    std::ifstream decoded(rgb, std::ios::binary);
    std::ostringstream expected;
    expected << decoded.rdbuf();
    const std::string ours = AsRgb(s);
    ASSERT_EQ(ours.size(), expected.str().size());
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
      worst = std::max(worst, std::abs(std::uint8_t(ours[i]) - std::uint8_t(expected.str()[i])));
    EXPECT_LE(worst, 1) << colourSpace;  // the two round the ink products differently
  }
  fs::remove_all(folder);
}

// A YCCK JPEG from libjpeg itself (ImageMagick writes none): inverted inks of smooth ramps.
std::string YcckJpeg(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler must be in place before the compressor is created, because creation can
  // already report errors.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer makes libjpeg allocate the memory itself, and grow it as needed.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // The component count and input colours must be set before jpeg_set_defaults, which picks its
  // settings from them.
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  // This must follow jpeg_set_defaults, which would choose plain CMYK for CMYK input and undo the
  // choice.
  jpeg_set_colorspace(&info, JCS_YCCK);  // with Adobe's marker
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // At 40 by 24 no value wraps: the first three inks stay at or above 60, 48 and 69, and the
      // fourth at 166 or more.
      row[x * 4] = static_cast<unsigned char>(255 - x * 5);
      row[x * 4 + 1] = static_cast<unsigned char>(255 - y * 9);
      row[x * 4 + 2] = static_cast<unsigned char>(255 - (x + y) * 3);
      row[x * 4 + 3] = static_cast<unsigned char>(255 - (x * y) % 90);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  // Finishing writes the last bytes and stores the final address and size, so the buffer can be
  // read only after it. Destroying the compressor does not release the buffer, which is why it is
  // copied and freed here.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

TEST(CmykJpeg, YcckDecodesAsImageMagickShowsIt) {
  const std::string jpeg = YcckJpeg(40, 24);
  Surface s;
  ASSERT_TRUE(DecodeJpegPicture(Bytes(jpeg), s));
  const fs::path folder = fs::temp_directory_path() / ("korv-ycck-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // ImageMagick needs a file, while our decoder takes the same bytes from memory.
  WriteFile(folder / "ycck.jpg", jpeg);
  const std::string rgb = (folder / "ycck.rgb").string();
  ASSERT_EQ(std::system(("convert '" + (folder / "ycck.jpg").string() +
                         "' -colorspace sRGB -depth 8 'rgb:" + rgb + "' 2>/dev/null")
                            .c_str()),
            0);
  std::ifstream decoded(rgb, std::ios::binary);
  std::ostringstream expected;
  expected << decoded.rdbuf();
  const std::string ours = AsRgb(s);
  ASSERT_EQ(ours.size(), expected.str().size());
  int worst = 0;
  for (std::size_t i = 0; i < ours.size(); ++i)
    worst = std::max(worst, std::abs(std::uint8_t(ours[i]) - std::uint8_t(expected.str()[i])));
  // A difference of one step in any channel is accepted in either direction.
  EXPECT_LE(worst, 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace korv::test
