// LoadTaggedImage over files the tests write: every depth of bitmap, JPEG, PNG, the options
// of the tag, filters, masks, the missing-picture rule and the JPEG fallback.
#include "graphics/image_loader.h"

#include <gtest/gtest.h>

#include "archive/archive_fixture.h"
#include "platform/jpeg_writer.h"
#include "platform/png_writer.h"
#include "script/variables.h"

namespace korv::test {
namespace {

// Adds loading by tag to the archive fixture. LoadError uses a new Surface for each call, so no
// earlier load of the same tag can stand in for the decode being tested.
class Loader : public ArchiveFixture {
 protected:
  bool Load(Surface& s, const std::string& tag) { return LoadTaggedImage(engine(), s, tag); }
  CaughtError LoadError(const std::string& tag) {
    Surface s;
    return CatchScriptError([&] { Load(s, tag); });
  }
};

// A bitmap of the given depth whose rows are distinct bytes, and the palette it carries.
Surface PalettedPicture(int width, int height, int bits) {
  Surface s;
  MakeBlankSurface(s, width, height, bits);
  // 37 is odd, so the values repeat only after 256 bytes. The padding at the row ends is filled
  // too.
  for (std::size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] = static_cast<std::uint8_t>(i * 37 + 5);
  // A palette entry is four bytes: blue, green, red and a zero. The products wrap at 256, so entry
  // 100 has red 300 - 256 = 44.
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i)
      s.palette.insert(s.palette.end(),
                       {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 2),
                        static_cast<std::uint8_t>(i * 3), 0});
  return s;
}

// The colour of pixel (x, y from the top) of a bitmap of any depth as its file means it.
std::array<std::uint8_t, 3> FileColour(const Surface& s, int x, int y) {
  const std::uint8_t* row = s.RowFromTop(y);
  auto entry = [&](unsigned i) {
    return std::array<std::uint8_t, 3>{s.palette[i * 4], s.palette[i * 4 + 1],
                                       s.palette[i * 4 + 2]};
  };
  // Widens five bits to eight by repeating the top three at the bottom, so that 0 stays 0, 16
  // becomes 132 and 31 becomes the full 255.
  auto five = [](unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
  switch (s.bitsPerPixel) {
    // The leftmost pixel sits in the highest bit, and in the 4-bit case below in the high half of
    // the byte.
    case 1: return entry((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return entry((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return entry(row[x]);
    // The two bytes are little-endian, with blue in the low five bits, then green, then red; the
    // top bit is ignored.
    case 16: {
      const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
      return {five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31)};
    }
    case 32: return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    default: return PixelColour(s, x, y);
  }
}

// 1- and 4-bit files draw as 8-bit paletted pictures, 16- and 32-bit ones as 24-bit; the
// file's depth stays in fileBitsPerPixel.
TEST_F(Loader, BitmapsBecomeTheTwoDrawableDepths) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    const Surface picture = PalettedPicture(7, 5, bits);
    Write("pic.bmp", BmpBytes(picture));
    Surface s;
    ASSERT_TRUE(Load(s, ":c;pic.bmp")) << bits;
    EXPECT_EQ(s.bitsPerPixel, bits <= 8 ? 8 : 24) << bits;
    EXPECT_EQ(s.fileBitsPerPixel, bits);
    // Rows are padded to four bytes: 7 pixels take 7 bytes padded to 8, or 21 padded to 24.
    EXPECT_EQ(s.stride, bits <= 8 ? 8 : 24) << bits;
    EXPECT_EQ(s.palette, picture.palette) << bits;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const auto colour =
            s.bitsPerPixel == 8
                ? std::array<std::uint8_t, 3>{s.palette[s.RowFromTop(y)[x] * 4u],
                                              s.palette[s.RowFromTop(y)[x] * 4u + 1],
                                              s.palette[s.RowFromTop(y)[x] * 4u + 2]}
                : PixelColour(s, x, y);
        EXPECT_EQ(colour, FileColour(picture, x, y)) << bits << " " << x << "," << y;
      }
  }
}

// Run-length files decode; a stream that ends early leaves palette index 0 behind it.
TEST_F(Loader, RunLengthBitmapsDecode) {
  Surface eight = PalettedPicture(6, 2, 8);
  // Keeps the 54 header bytes and the 256 palette entries of four bytes, and drops the plain
  // pixels so that the packed stream can follow.
  std::string bytes = BmpBytes(eight).substr(0, 54 + 256 * 4);
  bytes[14 + 16] = 1;  // RLE8
  // The stream reads: three times 7; three literal bytes 1, 2, 3 and a padding byte; end of row;
  // twice 9; end of picture. The length 14 is passed because the text contains zero bytes. The
  // first row decoded is the bottom one.
  bytes += std::string("\x03\x07\x00\x03\x01\x02\x03\x00\x00\x00\x02\x09\x00\x01", 14);
  Write("rle.bmp", bytes);
  Surface s;
  ASSERT_TRUE(Load(s, ":c;rle.bmp"));
  ASSERT_EQ(std::pair(s.width, s.height), std::pair(6, 2));
  const std::uint8_t bottom[6] = {7, 7, 7, 1, 2, 3}, top[6] = {9, 9, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(s.RowFromTop(1), s.RowFromTop(1) + 6),
            std::vector<std::uint8_t>(bottom, bottom + 6));
  EXPECT_EQ(std::vector<std::uint8_t>(s.RowFromTop(0), s.RowFromTop(0) + 6),
            std::vector<std::uint8_t>(top, top + 6));
}

// A 32-bit file with an alpha channel: the alpha layout where the tag asks for it (":a"),
// the alpha byte dropped otherwise; the file's depth keeps the filters away.
TEST_F(Loader, ThirtyTwoBitAlphaOnlyWhereTheTagAsksForIt) {
  const int width = 4, height = 2;
  std::string bytes = "BM";
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  // File size, a reserved zero, then the offset of the pixels: 14 + 124 = 138 bytes of headers,
  // and 4 × 2 pixels of 4 bytes make 170 in all.
  put32(14 + 124 + width * height * 4);
  put32(0);
  put32(14 + 124);
  std::string info(124, '\0');
  // Written as 32-bit little-endian words, so 0x00200001 holds two 16-bit fields: 1 plane and 32
  // bits per pixel. The last four words are the masks for red, green, blue and alpha.
  const std::uint32_t fields[] = {124, width, height, 0x00200001, 3,      32,   0,
                                  0,   0,     0,      0xFF0000,   0xFF00, 0xFF, 0xFF000000};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    for (int b = 0; b < 4; ++b) info[i * 4 + b] = static_cast<char>(fields[i] >> (8 * b));
  info[12] = 1, info[13] = 0, info[14] = 32, info[15] = 0;  // planes 1, 32 bits
  bytes += info;
  for (int i = 0; i < width * height; ++i)
    bytes += {static_cast<char>(i * 10), static_cast<char>(i * 20), static_cast<char>(i * 30),
              static_cast<char>(i * 36)};
  Write("alpha.bmp", bytes);
  Surface plain, layered;
  ASSERT_TRUE(Load(plain, ":c/2,0,0;alpha.bmp"));
  EXPECT_EQ(std::pair(plain.width, plain.bitsPerPixel), std::pair(4, 24));
  ASSERT_TRUE(Load(layered, ":a/2,0,0;alpha.bmp"));
  EXPECT_EQ(layered.transparency, TransparencyMode::kAlpha);
  // Each of the two cells is 2 pixels wide and gets a mask of the same width beside it, so a cell
  // grows to 4 and the picture to 8.
  ASSERT_EQ(std::pair(layered.width, layered.height), std::pair(8, 2));
  for (int y = 0; y < 2; ++y)
    for (int cell = 0; cell < 2; ++cell)
      for (int x = 0; x < 2; ++x) {
        const int i = (1 - y) * width + cell * 2 + x;  // the file's rows are bottom-up
        EXPECT_EQ(PixelColour(layered, cell * 4 + x, y), PixelColour(plain, cell * 2 + x, y));
        // The mask is the inverse of alpha: pixel 3 has alpha 108 and so mask 147.
        const auto mask = static_cast<std::uint8_t>(255 - static_cast<std::uint8_t>(i * 36));
        EXPECT_EQ(PixelColour(layered, cell * 4 + 2 + x, y),
                  (std::array<std::uint8_t, 3>{mask, mask, mask}));
      }
  EXPECT_EQ(LoadError("<b100>alpha.bmp"), Fault("错误", "滤镜只能使用在全彩图档上。"));
}

// The bitmaps are cut inside the pixels (60 bytes), inside the header (20) and right after the
// signature, or claim an impossible width or packing. All must end in the same script error; a
// broken JPEG has its own message.
TEST_F(Loader, DamagedPicturesFailWithTheLoadError) {
  const std::string whole = BmpBytes(Pattern(6, 4));
  std::string huge = whole;
  huge[18] = huge[19] = huge[20] = '\x7F';  // width 0x7F7F7F…
  std::string packed24 = whole;
  packed24[14 + 16] = 1;  // run-length packing is for 8-bit files only
  for (const std::string& bytes :
       {whole.substr(0, 60), whole.substr(0, 20), huge, std::string("BM"), packed24}) {
    Write("bad.bmp", bytes);
    EXPECT_EQ(LoadError("bad.bmp"), Fault("错误", "读取失败！"));
  }
  Write("bad.jpg", "\xFF\xD8\xFF\xE0 not really");
  EXPECT_EQ(LoadError("bad.jpg"), Fault("错误", "无法读取JEPG。无法使用OLE。"));
}

TEST_F(Loader, JpegAndPngByExtensionOrContent) {
  // JPEG is lossy, so the picture has one flat colour and the comparison allows a difference of 2
  // per channel.
  const Surface flat = [] {
    Surface s = MakeBlankSurface(16, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = s.RowFromTop(y) + x * 3;
        p[0] = 40;
        p[1] = 120;
        p[2] = 200;
      }
    return s;
  }();
  // One file has a mixed-case JPEG extension, the other holds JPEG data under a bitmap's name;
  // both must decode.
  Write("a.Jpeg", EncodeJpeg(flat.View(), 100));
  Write("disguised.bmp", EncodeJpeg(flat.View(), 100));
  for (const char* name : {"a.Jpeg", "disguised.bmp"}) {
    Surface s;
    ASSERT_TRUE(Load(s, name)) << name;
    EXPECT_EQ(s.bitsPerPixel, 24);
    ASSERT_EQ(std::pair(s.width, s.height), std::pair(16, 8));
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(PixelColour(s, 5, 3)[c], PixelColour(flat, 5, 3)[c], 2) << name;
  }
  const Surface pattern = Pattern(5, 3);
  ASSERT_TRUE(WritePng(nullPlatform().gameFolder() / "p.BMP", pattern.View()));
  // WritePng puts the file into the folder directly, so the platform's view of the files is
  // refreshed before the lookup. The file is p.BMP and the tag asks for p.bmp, so case must not
  // matter; PNG is lossless, so the pixels are compared exactly.
  nullPlatform().files().Refresh();
  Surface s;
  ASSERT_TRUE(Load(s, ":c;p.bmp"));
  EXPECT_EQ(s.pixels, pattern.pixels);
}

TEST_F(Loader, PngTransparencyBecomesColourAndMaskHalvesPerCell) {
  const Surface colour = Pattern(4, 2);
  // One value per pixel, row by row from the top. In the mask they appear inverted: 255 becomes 0
  // and 10 becomes 245.
  std::vector<std::uint8_t> alpha = {255, 0, 128, 255, 10, 20, 30, 40};
  Write("t.png", RgbaPng(colour, alpha));
  Surface s;
  ASSERT_TRUE(Load(s, ":c/2,0,0;t.png"));  // a tag's own mode stays
  EXPECT_EQ(s.transparency, TransparencyMode::kCopy);
  Surface a;
  ASSERT_TRUE(Load(a, ":x/2,0,0;t.png"));  // no mode of its own
  EXPECT_EQ(a.transparency, TransparencyMode::kAlpha);
  ASSERT_EQ(std::pair(a.width, a.height), std::pair(8, 2));
  EXPECT_EQ(a.VisibleCellWidth(), 2);
  for (int y = 0; y < 2; ++y)
    for (int cell = 0; cell < 2; ++cell)
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(PixelColour(a, cell * 4 + x, y), PixelColour(colour, cell * 2 + x, y));
        const std::uint8_t mask = static_cast<std::uint8_t>(255 - alpha[y * 4 + cell * 2 + x]);
        EXPECT_EQ(PixelColour(a, cell * 4 + 2 + x, y),
                  (std::array<std::uint8_t, 3>{mask, mask, mask}));
      }
}

TEST_F(Loader, TagFieldsReachTheSurface) {
  Write("w.bmp", BmpBytes(Pattern(300, 100)));
  // The clock gets a value of its own so that animStart can be seen to come from it.
  nullPlatform().clock().now = 1234;
  Surface s;
  ASSERT_TRUE(Load(s, ":a/3,100,0;w.bmp"));
  EXPECT_EQ(s.cellCount, 3);
  // 300 pixels in 3 cells make 100 each; with ":a" half of a cell is mask, which leaves 50
  // visible.
  EXPECT_EQ(s.CellWidth(), 100);
  EXPECT_EQ(s.VisibleCellWidth(), 50);
  EXPECT_EQ(s.interval, 100);
  EXPECT_EQ(s.animMode, AnimationMode::kLoop);
  EXPECT_EQ(s.animStart, 1234u);
  EXPECT_EQ(s.tag, ":a/3,100,0;w.bmp");
  Surface key;
  ASSERT_TRUE(Load(key, "w.bmp"));
  EXPECT_EQ(key.transparency, TransparencyMode::kLeftUp);  // the start default
  // The default is moved away from kLeftUp, so the modes found below cannot come from it: the
  // first is set by the tag's colour, read as red, green and blue in hex, and "*5" gives a 1 × 1
  // surface that is kLeftUp regardless.
  engine().images.settings.defaultTransparency = TransparencyMode::kCopy;
  ASSERT_TRUE(Load(key, ":#102030;w.bmp"));
  EXPECT_EQ(std::tuple(key.transparency, key.keyRed, key.keyGreen, key.keyBlue),
            std::tuple(TransparencyMode::kKey, 0x10, 0x20, 0x30));
  Surface layer;
  ASSERT_TRUE(Load(layer, "*5"));
  EXPECT_EQ(std::tuple(layer.width, layer.height, layer.transparency),
            std::tuple(1, 1, TransparencyMode::kLeftUp));
}

// A tag equal to the one the surface already holds skips the decode: the cell returns to 0, while
// alpha and the altered pixel stay. Changing only the mode, from ":c" to ":l", makes it a
// different tag, so the file is decoded again and alpha goes back to -1.
TEST_F(Loader, SameTagTwiceOnlyResetsTheCell) {
  Write("w.bmp", BmpBytes(Pattern(4, 4)));
  Surface s;
  ASSERT_TRUE(Load(s, ":c;w.bmp"));
  s.cell = 2;
  s.alpha = 77;
  s.pixels[0] = 99;  // a decode would overwrite it
  ASSERT_TRUE(Load(s, ":c;w.bmp"));
  EXPECT_EQ(std::tuple(s.cell, s.alpha, s.pixels[0]), std::tuple(0, 77, 99));
  ASSERT_TRUE(Load(s, ":l;w.bmp"));
  EXPECT_EQ(s.alpha, -1);
  EXPECT_NE(s.pixels[0], 99);
}

TEST_F(Loader, FiltersChangeTheFirstCellOnly) {
  const Surface picture = Pattern(4, 3, 100);
  Write("f.bmp", BmpBytes(picture));
  struct Case {
    const char* tag;
    int brightness;  // 255: none
    int colour[3];   // blue, green, red factors
  };
  // The tag gives red, green, blue but the factors here are blue, green, red, so "rgb255,0,0"
  // becomes {0, 0, 255}. The third tag also shows that a capital letter and spaces are accepted.
  const Case cases[] = {{"<rgb255,0,0>:c/2,0,0;f.bmp", 255, {0, 0, 255}},
                        {"<b510>:c/2,0,0;f.bmp", 510, {255, 255, 255}},
                        {"<B128 rgb 255 , 255 , 0>:c/2,0,0;f.bmp", 128, {0, 255, 255}}};
  for (const Case& c : cases) {
    Surface s;
    ASSERT_TRUE(Load(s, c.tag)) << c.tag;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const int v = PixelColour(picture, x, y)[ch];
          // Brightness is applied and capped first, then the colour factor. With 510 a value of
          // 100 becomes 200 and 150 stops at 255; with 128 a value of 200 becomes 100. Columns 2
          // and 3 belong to the second cell and keep their values.
          const int bright = std::min(255, v * c.brightness / 255);
          const int expected = x < 2 ? std::min(255, bright * c.colour[ch] / 255) : v;
          EXPECT_EQ(PixelColour(s, x, y)[ch], expected) << c.tag << " " << x << "," << y;
        }
  }
  Write("eight.bmp", BmpBytes(PalettedPicture(4, 4, 8)));
  EXPECT_EQ(LoadError("<b100>eight.bmp"), Fault("错误", "滤镜只能使用在全彩图档上。"));
}

TEST_F(Loader, MaskFilesMergeIntoTheAlphaLayoutAndReloadEveryTime) {
  // The mask is larger than the picture, and only its top left 3 × 2 pixels are used. The result
  // is 6 wide: three columns of picture, then three of mask.
  const Surface picture = Pattern(3, 2, 1), mask = Pattern(5, 4, 9);
  Write("p.bmp", BmpBytes(picture));
  Write("m.bmp", BmpBytes(mask));
  Surface s;
  ASSERT_TRUE(Load(s, ":mm.bmp;p.bmp"));
  EXPECT_EQ(s.transparency, TransparencyMode::kAlpha);
  // The empty tag is what makes the next load decode again, as it cannot equal the tag asked for.
  // The second load below proves it by restoring the overwritten byte.
  EXPECT_TRUE(s.tag.empty());
  ASSERT_EQ(std::pair(s.width, s.height), std::pair(6, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(PixelColour(s, x, y), PixelColour(picture, x, y));
      EXPECT_EQ(PixelColour(s, 3 + x, y), PixelColour(mask, x, y));
    }
  s.pixels[0] = 1;
  ASSERT_TRUE(Load(s, ":mm.bmp;p.bmp"));
  EXPECT_EQ(PixelColour(s, 0, 1), PixelColour(picture, 0, 1));
  EXPECT_EQ(LoadError(":mm.bmp/2,0,0;p.bmp"),
            Fault("错误", "图档指定Tag:m文件名称不支援多画格图档。"));
}

// A picture that is there but does not decode: the message for a failed decode, or the one
// for a file not opened where no decoder reads the kind; the reason goes to stderr.
TEST_F(Loader, PicturesThatAreThereButDoNotDecode) {
  const std::string png = RgbaPng(Pattern(4, 2), std::vector<std::uint8_t>(8, 255));
  Write("cut.png", png.substr(0, 40));
  Write("cut.bmp", BmpBytes(Pattern(4, 2)).substr(0, 60));
  Write("pic.gif", "GIF89a and the rest");
  Write("cut.jpg", "\xFF\xD8\xFF\xE0 not really");
  const std::pair<const char*, CaughtError> cases[] = {
      {"cut.png", Fault("错误", "读取失败！")},
      {"cut.bmp", Fault("错误", "读取失败！")},
      {"pic.gif", Fault("读取错误", "无法开启档案pic.gif。")},
      {"cut.jpg", Fault("错误", "无法读取JEPG。无法使用OLE。")},
  };
  for (const auto& [name, fault] : cases) {
    // Capturing starts anew for each file, so a line found in the text belongs to that file. For
    // cut.jpg only the script error is checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadError(name), fault) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    if (std::string(name) != "cut.jpg")
      EXPECT_NE(said.find(std::string("korv: ") + name + ": "), std::string::npos) << said;
  }
  settings().enabled = true;
  // These names exist only inside the archive, and the index is built after it is written, so the
  // same two errors are now reached through an archive entry.
  WriteKpa("arc.kpa", {Stored("in.png", png.substr(0, 40)), Stored("in.gif", "GIF89a")});
  BuildArchiveIndex(engine());
  EXPECT_EQ(LoadError("in.png"), Fault("错误", "读取失败！"));
  EXPECT_EQ(LoadError("in.gif"), Fault("读取错误", "无法开启档案in.gif。"));
}

TEST_F(Loader, MissingPictures) {
  EXPECT_EQ(LoadError("none.bmp"), Fault("读取错误", "无法开启档案none.bmp。"));
  EXPECT_EQ(LoadError("none.xyz"), Fault("读取错误", "无法开启档案none.xyz。"));
  {
    // While this object lives, a missing picture gives a built-in 2 × 2 one instead of an error.
    // The braces end its life before the checks that expect errors again.
    BuiltInPictureLoads builtIn(engine());
    Surface s;
    ASSERT_TRUE(Load(s, "none.bmp"));
    EXPECT_EQ(std::pair(s.width, s.height), std::pair(2, 2));
  }
  // With archives enabled the message says that the file was not found in the archive, for both
  // kinds of picture.
  settings().enabled = true;
  EXPECT_EQ(LoadError("none.bmp"), Fault("错误", "在KPA包装档里找不到档案none.bmp。"));
  EXPECT_EQ(LoadError("none.jpg"), Fault("错误", "在KPA包装档里找不到档案none.jpg。"));
  engine().images.settings.noLoadError = true;
  // With noLoadError set, the load returns false, raises no script error and leaves the surface
  // without pixels, with archives on or off.
  for (bool archives : {true, false}) {
    settings().enabled = archives;
    Surface s;
    EXPECT_EQ(CatchScriptError([&] { EXPECT_FALSE(Load(s, "none.bmp")); }), CaughtError{});
    EXPECT_FALSE(s.HasPixels());
  }
}

TEST_F(Loader, JpegFallbackRewritesTheExtension) {
  engine().images.settings.jpegFallback = true;
  Write("only.jpg", EncodeJpeg(Pattern(8, 8).View(), 90));
  Surface s;
  ASSERT_TRUE(Load(s, ":c;only.bmp"));
  EXPECT_EQ(s.width, 8);
  // The surface keeps the rewritten tag, not the one the script gave. When the .jpg is missing as
  // well, the error has its own title and shows the whole rewritten tag, mode included.
  EXPECT_EQ(s.tag, ":c;only.jpg");
  EXPECT_EQ(LoadError(":c;gone.bmp"), Fault("读取错误(JEPGMODE)", ":c;gone.jpg"));
}

TEST_F(Loader, FileLogRecordsShownNames) {
  engine().images.settings.fileLog = true;
  Write("bg/x.bmp", BmpBytes(Pattern(2, 2)));
  Surface s;
  ASSERT_TRUE(Load(s, ":c;bg/x.bmp"));
  // The name is logged in upper case and with a backslash, although the tag used lower case and a
  // slash.
  EXPECT_TRUE(LogContains(engine().vars.fileLog, "BG\\X.BMP"));
}

// The same tags give the same pixels whether the pictures are plain files or archive entries.
TEST_F(Loader, ArchivedPicturesEqualPlainOnes) {
  const Surface a = Noise(33, 17, 1), b = Pattern(20, 10, 4);
  const std::string jpeg = EncodeJpeg(Noise(16, 16, 3).View(), 85);
  const Surface eight = PalettedPicture(9, 3, 8);
  const std::vector<std::pair<std::string, std::string>> files = {{"bg\\a.bmp", BmpBytes(a)},
                                                                  {"bg\\b.bmp", BmpBytes(b)},
                                                                  {"c.jpg", jpeg},
                                                                  {"e.bmp", BmpBytes(eight)}};
  // The second tag differs from the stored name in case and slash, and adds a filter, two cells
  // and the alpha layout, so those steps are also compared between both sources.
  const char* tags[] = {":c;bg\\a.bmp", "<b300>:a/2,50,0;BG/B.BMP", ":c;c.jpg", ":c;e.bmp"};
  std::vector<Surface> plain(4), packed(4);
  for (const auto& [name, bytes] : files) {
    std::string path = name;
    // On disk the folder separator is a slash, while the archive entries keep the backslash in
    // their names.
    std::replace(path.begin(), path.end(), '\\', '/');
    Write(path, bytes);
  }
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Load(plain[i], tags[i])) << tags[i];
  // A second fixture has its own game folder, so nothing there can be found as a plain file. The
  // archive is written directly, hence the refresh before its index is built.
  ScriptFixture other;
  other.engine().archives.settings.enabled = true;
  WriteFile(other.nullPlatform().gameFolder() / "arc.kpa",
            BuildKpaArchive({Spb("bg\\a.bmp", a), Lzss("bg\\b.bmp", files[1].second),
                             Stored("c.jpg", jpeg), Lzss("e.bmp", files[3].second)}));
  other.nullPlatform().files().Refresh();
  BuildArchiveIndex(other.engine());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(LoadTaggedImage(other.engine(), packed[i], tags[i])) << tags[i];
    EXPECT_EQ(packed[i].pixels, plain[i].pixels) << tags[i];
    EXPECT_EQ(packed[i].bitsPerPixel, plain[i].bitsPerPixel) << tags[i];
    EXPECT_EQ(packed[i].palette, plain[i].palette) << tags[i];
  }
  // A bitmap stored in an archive without compression is refused with a message of its own, though
  // the JPEG stored the same way above loads.
  ScriptFixture stored;
  stored.engine().archives.settings.enabled = true;
  WriteFile(stored.nullPlatform().gameFolder() / "arc.kpa",
            BuildKpaArchive({Stored("raw.bmp", files[1].second)}));
  stored.nullPlatform().files().Refresh();
  Surface s;
  EXPECT_EQ(CatchScriptError([&] { LoadTaggedImage(stored.engine(), s, "raw.bmp"); }),
            Fault("错误", "没有压缩BMP檔。"));
}

}  // namespace
}  // namespace korv::test
