/*
 * Builds cursor files in memory and checks the picture, hot spot and opacity that ReadCursorFile
 * gets from them. EncodeCursor turns a CursorSpec, whose callbacks count rows from the top, into a
 * file whose rows run from the bottom; ColourOf and OpacityOf undo that flip, so the tests compare
 * by the same x and y they encoded with. Damaged copies of a good file test the refusals, and a
 * short script run checks what mousecursor records.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/cursor_file.h"
#include "graphics/stage_game.h"

namespace korv::test {
namespace {

void Put16(std::string& s, unsigned v) { s += char(v & 255), s += char(v >> 8 & 255); }
void Put32(std::string& s, std::uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A test must set value before encoding: it has no default, and calling an empty std::function
// throws.
struct CursorSpec {
  int width = 4, height = 3, bits = 32, hotX = 1, hotY = 2;
  std::vector<std::uint32_t> palette;            // for 1, 4 and 8 bits
  std::function<std::uint32_t(int, int)> value;  // index, or alpha << 24 | red << 16 | …
  std::function<bool(int, int)> clear = [](int, int) { return false; };  // mask bit
  bool withMask = true;
};

// A cursor file of one picture, rows top-down in the callbacks.
std::string EncodeCursor(const CursorSpec& c) {
  std::string dib;
  // The height field counts the colour rows and the mask rows together, so a picture 3 high stores
  // 6, even when withMask leaves the mask out.
  Put32(dib, 40), Put32(dib, c.width), Put32(dib, c.height * 2), Put16(dib, 1), Put16(dib, c.bits);
  Put32(dib, 0), Put32(dib, 0), Put32(dib, 0), Put32(dib, 0);
  Put32(dib, static_cast<std::uint32_t>(c.palette.size())), Put32(dib, 0);
  for (std::uint32_t p : c.palette) Put32(dib, p);
  // Rows are padded to whole 4-byte units: 9 pixels of 24 bits take 27 bytes and become 28, and
  // their mask row of 9 bits becomes 4 bytes.
  const int colourStride = (c.width * c.bits + 31) / 32 * 4, maskStride = (c.width + 31) / 32 * 4;
  for (int y = c.height - 1; y >= 0; --y) {
    std::string row(colourStride, '\0');
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t v = c.value(x, y);
      // The leftmost pixel takes the highest bits of its byte. Or-ing works because the row starts
      // as zeros.
      if (c.bits == 1) row[x >> 3] = char(row[x >> 3] | v << (7 - (x & 7)));
      if (c.bits == 4) row[x >> 1] = char(row[x >> 1] | v << ((x & 1) ? 0 : 4));
      if (c.bits == 8) row[x] = char(v);
      for (int k = 0; k < c.bits / 8 && c.bits >= 24; ++k)
        row[x * (c.bits / 8) + k] = char(v >> (8 * k));
    }
    dib += row;
  }
  for (int y = c.height - 1; y >= 0 && c.withMask; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < c.width; ++x)
      if (c.clear(x, y)) row[x >> 3] = char(row[x >> 3] | 1 << (7 - (x & 7)));
    dib += row;
  }
  std::string file;
  Put16(file, 0), Put16(file, 2), Put16(file, 1);
  file += char(c.width), file += char(c.height), file += '\0', file += '\0';
  // The picture data starts at 22, after the 6-byte header and one 16-byte entry.
  Put16(file, c.hotX), Put16(file, c.hotY), Put32(file, static_cast<std::uint32_t>(dib.size())),
      Put32(file, 22);
  return file + dib;
}

std::optional<CursorImage> Read(const std::string& bytes) {
  return ReadCursorFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Colour (red << 16 | green << 8 | blue) and opacity of the pixel, top-down.
std::uint32_t ColourOf(const CursorImage& c, int x, int y) {
  const std::uint8_t* p = &c.colour[std::size_t(c.stride) * (c.height - 1 - y) + x * 3];
  return p[2] << 16 | p[1] << 8 | p[0];
}
int OpacityOf(const CursorImage& c, int x, int y) {
  return c.opacity[std::size_t(c.width) * (c.height - 1 - y) + x];
}

TEST(CursorFile, ReadsEveryDepthWithItsMask) {
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
  for (int bits : {1, 4, 8, 24, 32}) {
    CursorSpec spec;
    spec.width = 9, spec.height = 5, spec.bits = bits;
    if (bits <= 8) spec.palette.assign(palette.begin(), palette.begin() + (bits == 1 ? 2 : 5));
    const int colours = bits == 1 ? 2 : 5;
    spec.value = [&](int x, int y) -> std::uint32_t {
      // The top byte stays 0, as red reaches only 8 × 20 = 160. The 32-bit picture thus has no
      // opacity of its own, and the expected 0 or 255 must come from the mask.
      return bits <= 8 ? (x + y) % colours : std::uint32_t(x * 20 << 16 | y * 30 << 8 | (x ^ y));
    };
    spec.clear = [](int x, int y) { return (x * y) % 3 == 1; };
    const auto image = Read(EncodeCursor(spec));
    ASSERT_TRUE(image) << bits;
    EXPECT_EQ(image->width, 9);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->hotX, 1);
    EXPECT_EQ(image->hotY, 2);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const std::uint32_t want = bits <= 8 ? palette[(x + y) % colours] : spec.value(x, y);
        EXPECT_EQ(ColourOf(*image, x, y), want) << bits << " " << x << "," << y;
        EXPECT_EQ(OpacityOf(*image, x, y), spec.clear(x, y) ? 0 : 255)
            << bits << " " << x << "," << y;
      }
  }
}

TEST(CursorFile, ThirtyTwoBitsCarryTheirOwnOpacity) {
  CursorSpec spec;
  spec.value = [](int x, int y) { return std::uint32_t((x * 60 + y) << 24 | 0x102030); };
  spec.clear = [](int, int) { return true; };  // ignored once the picture has opacity
  spec.withMask = false;
  const auto image = Read(EncodeCursor(spec));
  ASSERT_TRUE(image);
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x) EXPECT_EQ(OpacityOf(*image, x, y), x * 60 + y);
}

TEST(CursorFile, RefusesWhatItCannotReadAndEveryCutShortFile) {
  CursorSpec spec;
  spec.bits = 8, spec.palette = {0xFFFFFF, 0};
  spec.value = [](int x, int) { return std::uint32_t(x & 1); };
  const std::string good = EncodeCursor(spec);
  ASSERT_TRUE(Read(good));
  // A good file is refused even when it lacks just the last padding byte of its mask.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Read(good.substr(0, n))) << n;
  std::string compressed = good;
  compressed[22 + 16] = 1;  // run-length compression
  std::string huge = good;
  // Only the width in the picture header changes; the rows in the file are still 4 pixels wide.
  huge[22 + 4] = char(0xFF), huge[22 + 5] = char(0xFF);  // 65535 pixels wide
  std::string badIndex = good;
  // This byte follows the two palette entries, so it is the first pixel of the bottom row, (0, 2)
  // from the top. Its index was 0, white, so black can only come from the bad index.
  badIndex[22 + 40 + 8] = char(200);  // an index past the palette reads as black
  for (const std::string& bad : {std::string("cursor"), compressed, huge}) EXPECT_FALSE(Read(bad));
  const auto image = Read(badIndex);
  ASSERT_TRUE(image);
  EXPECT_EQ(ColourOf(*image, 0, 2), 0u);
}

TEST(MousecursorCommand, SetsTheCursorAndRecordsIt) {
  GameFolder folder;
  CursorSpec spec;
  spec.value = [](int, int) { return 0xFF00FF00u; };
  folder.WriteBytes("hand.cur", EncodeCursor(spec));
  folder.WriteBytes("junk.cur", "cursor");
  folder.WriteText(
      "0.txt",
      Script320("", "mousecursor \"HAND.cur\"\nmousecursor off\nmousecursor \"junk.cur\""));
  const StageRun run = RunStageGame(folder);
  EXPECT_EQ(run.status, 0) << run.transcript;
  // The record keeps the script's spelling although the file is hand.cur, and the unreadable
  // junk.cur gives the default cursor, as off does.
  EXPECT_NE(run.transcript.find("cursor: HAND.cur\ncursor: default\ncursor: default\n"),
            std::string::npos)
      << run.transcript;
}

}  // namespace
}  // namespace korv::test
