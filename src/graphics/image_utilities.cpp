// The author utilities: bmpcut, chainbmp, bw2a, bw2a2, bw2a3, font2bmp, grptest. They read and
// write plain files in the game folder; a missing, empty or unfitting picture does nothing.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/engine.h"
#include "graphics/bmp_reader.h"
#include "graphics/bmp_writer.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_loader.h"
#include "graphics/image_tag.h"
#include "graphics/picture_depth.h"
#include "graphics/present.h"
#include "platform/files.h"
#include "platform/pixbuf_decoder.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

// A bitmap file by name as a 24-bit picture; nothing for a missing or broken file.
std::optional<Surface> ReadBitmap24(Engine& engine, std::string_view name) {
  // The file is read whole, then decoded at its own depth, and a picture without pixels counts as
  // broken.
  const std::optional<std::string> bytes = engine.platform.files.ReadBinary(name);
  if (!bytes) return std::nullopt;
  Surface read;
  if (!ReadBmp({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, read) ||
      !read.HasPixels())
    return std::nullopt;
  // Converted whatever its depth, so callers can compare and copy three bytes per pixel without
  // looking at the format.
  Surface out;
  if (!CopyAs24Bit(read, 0, 0, read.width, read.height, out)) return std::nullopt;
  return out;
}

// Both surfaces must be 24-bit. Rows are paired from the top; where the target is taller, its
// lower rows keep what they held, and columns past its right edge are dropped.
void CopyInto(const Surface& from, Surface& to, int x) {
  const int h = std::min(from.height, to.height);
  const int w = std::min(from.width, to.width - x);
  if (w <= 0) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(to.RowFromTop(y) + std::size_t(x) * 3, from.RowFromTop(y), std::size_t(w) * 3);
}

// The name without its folders.
std::string_view LeafName(std::string_view name) {
  // Both slash kinds count. A name that ends in a slash gives an empty leaf.
  const std::size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The alpha-layout picture of a render on black (B) and one on white (W, made the mask):
// cropped unless asked not to, written under the name into the folder "out".
void BlackWhiteToAlpha(Engine& engine, const Surface& black, Surface& white, bool crop,
                       const std::string& outName) {
  const int w = black.width, h = black.height;
  // The white render may be larger than the black one, and then only its top left part is used; a
  // smaller one would be read past its edge, so nothing is written.
  if (white.width < w || white.height < h) return;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* b = black.RowFromTop(y);
    std::uint8_t* m = white.RowFromTop(y);
    for (int x = 0; x < w; ++x, b += 3, m += 3) {
      // An opaque pixel looks the same on both grounds and gets 0; the more the ground shows
      // through, the further the two differ. Grey 60 on black and 188 on white gives (564 − 180) /
      // 3 = 128. The clamp holds results below zero, where the black render is the brighter one.
      int mask = 0;
      if (b[0] != m[0] || b[1] != m[1] || b[2] != m[2])
        mask = std::clamp((m[0] + m[1] + m[2] - b[0] - b[1] - b[2]) / 3, 0, 255);
      // The mask overwrites the white render in place, so its colours are gone from here on; the
      // crop below reads only these mask values.
      m[0] = m[1] = m[2] = std::uint8_t(mask);
    }
  }
  // k is the number of columns cut from each side, t the number of rows cut from the top; both
  // stay 0 without cropping.
  int k = 0, t = 0;
  if (crop) {
    // A column goes only when its mirror image is clear too, so the figure keeps its place
    // relative to the centre. With 8 clear columns on the left and 5 on the right of a 100-wide
    // picture, k stops at 5 and 90 columns remain.
    auto clearColumn = [&](int x) {
      for (int y = 0; y < h; ++y)
        if (white.RowFromTop(y)[x * 3] != 255) return false;
      return true;
    };
    while (k < w / 2 && clearColumn(k) && clearColumn(w - 1 - k)) ++k;
    // Rows are cut from the top alone; clear rows at the bottom stay, which keeps the distance to
    // the lower edge.
    auto clearRow = [&](int y) {
      const std::uint8_t* m = white.RowFromTop(y);
      for (int x = 0; x < w; ++x)
        if (m[x * 3] != 255) return false;
      return true;
    };
    while (t < h && clearRow(t)) ++t;
  }
  // A fully transparent picture has every row cut, so the kept height is 0 and no file is written.
  const int keptW = w - 2 * k, keptH = h - t;
  if (keptW <= 0 || keptH <= 0) return;
  Surface out;
  // Colour goes in the left half and the mask in the right, hence the doubled width.
  if (!MakeBlankSurface(out, 2 * keptW, keptH, 24)) return;
  for (int y = 0; y < keptH; ++y) {
    std::memcpy(out.RowFromTop(y), black.RowFromTop(t + y) + std::size_t(k) * 3,
                std::size_t(keptW) * 3);
    std::memcpy(out.RowFromTop(y) + std::size_t(keptW) * 3,
                white.RowFromTop(t + y) + std::size_t(k) * 3, std::size_t(keptW) * 3);
  }
  if (!CreateGameFolder(engine.platform.files, "out")) return;
  WriteBmpFile(engine, out, "out\\" + outName);
}

}  // namespace

// Cuts a tagged picture into nx by ny equal pieces and writes each as its own bitmap, named by
// column, then row. All arguments are read before the first check, so the script cursor ends in
// the same place whether or not anything is written.
void cmd_bmpcut(Engine& engine) {
  const std::string tag = EvalString(engine);
  ExpectComma(engine);
  const std::int32_t nx = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t ny = EvalNumber(engine);
  Surface picture;
  LoadTaggedImage(engine, picture, tag);
  if (nx <= 0 || ny <= 0 || !picture.HasPixels()) return;
  // The division drops the remainder: 640 pixels in 3 columns gives pieces of 213, and the last
  // pixel column lands in no piece. More pieces than pixels gives 0 and stops here.
  const int pw = picture.width / nx, ph = picture.height / ny;
  if (pw <= 0 || ph <= 0) return;
  // Above ten pieces a side the column and row are kept apart, or names would collide.
  const bool separated = nx > 10 || ny > 10;
  // The tag is parsed again just for its file name, and the folders are taken off so that the
  // pieces do not go into the picture's own folder.
  const std::string leaf(LeafName(ParseImageTag(engine, tag).fileName));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      Surface piece;
      if (!CopyAs24Bit(picture, i * pw, j * ph, pw, ph, piece)) return;
      // Without the separator, column 1, row 11 and column 11, row 1 would both be "111".
      char numbers[32];
      std::snprintf(numbers, sizeof numbers, separated ? "%d_%d" : "%d%d", i, j);
      WriteBmpFile(engine, piece, "_" + leaf + numbers + ".bmp");
    }
}

// Appends a picture to the right of "out.bmp", so repeated calls build a strip. The first call,
// when there is no such file, just writes the picture as 24-bit.
void cmd_chainbmp(Engine& engine) {
  const std::string name = EvalString(engine);
  const std::optional<Surface> file = ReadBitmap24(engine, name);
  if (!file) return;
  if (!engine.platform.files.Exists("out.bmp")) {
    WriteBmpFile(engine, *file, "out.bmp");
    return;
  }
  const std::optional<Surface> out = ReadBitmap24(engine, "out.bmp");
  if (!out) return;
  Surface chained;
  // The new picture sets the height: a 100×50 strip and a 40×80 picture give 140×80, black below
  // the older part, while a taller strip loses its lower rows.
  if (!MakeBlankSurface(chained, out->width + file->width, file->height, 24)) return;
  CopyInto(*out, chained, 0);
  CopyInto(*file, chained, out->width);
  WriteBmpFile(engine, chained, "out.bmp");
}

// Takes the two renders from "name_b.bmp" and "name_w.bmp" and crops the result.
void cmd_bw2a(Engine& engine) {
  const std::string name = EvalString(engine);
  const std::optional<Surface> black = ReadBitmap24(engine, name + "_b.bmp");
  std::optional<Surface> white = ReadBitmap24(engine, name + "_w.bmp");
  if (black && white) BlackWhiteToAlpha(engine, *black, *white, true, name + ".bmp");
}

// Has just the render on black and compares it with plain white, so the mask follows darkness: a
// pixel of 30, 60 and 90 gets 255 − 60 = 195, and black becomes fully transparent.
void cmd_bw2a2(Engine& engine) {
  const std::string name = EvalString(engine);
  const std::optional<Surface> black = ReadBitmap24(engine, name + "_b.bmp");
  if (!black) return;
  Surface white;
  if (!MakeBlankSurface(white, black->width, black->height, 24)) return;
  std::fill(white.pixels.begin(), white.pixels.end(), 255);
  BlackWhiteToAlpha(engine, *black, white, true, name + ".bmp");
}

// Here the name carries its own extension and the renders lie in the folders "b" and "w". Nothing
// is cropped, so the picture keeps its full size.
void cmd_bw2a3(Engine& engine) {
  const std::string name = EvalString(engine);
  const std::optional<Surface> black = ReadBitmap24(engine, "b\\" + name);
  std::optional<Surface> white = ReadBitmap24(engine, "w\\" + name);
  if (black && white) BlackWhiteToAlpha(engine, *black, *white, false, name);
}

// Draws a fixed set of 57 characters side by side, each in a cell of w by h, as a white on black
// sheet.
void cmd_font2bmp(Engine& engine) {
  const std::string face = EvalString(engine);
  ExpectComma(engine);
  const std::int32_t w = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t h = EvalNumber(engine);
  static constexpr std::string_view kCharacters =
      " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
  const int count = int(kCharacters.size());
  // Dividing the limit by the count, rather than multiplying w, cannot overflow; cells may be up
  // to 16384 / 57 = 287 wide.
  if (w <= 0 || h <= 0 || w > 16384 / count || h > 16384) return;
  Surface sheet;
  if (!MakeBlankSurface(sheet, count * w, h, 24)) return;
  // One byte per pixel, rows from the top without padding. It starts at zero, so without a font
  // service the sheet is still written, all black.
  std::vector<std::uint8_t> coverage(std::size_t(count) * w * h, 0);
  if (Fonts* fonts = engine.platform.fonts) {
    FontRequest font;
    font.cp936Face = face;
    font.width = w;
    font.height = h;
    for (int i = 0; i < count; ++i)
      fonts->DrawCell(font, kCharacters.substr(std::size_t(i), 1), coverage.data(), count * w, h,
                      count * w, i * w, 0);
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = sheet.RowFromTop(y);
    const std::uint8_t* c = coverage.data() + std::size_t(y) * count * w;
    for (int x = 0; x < count * w; ++x, p += 3) p[0] = p[1] = p[2] = c[x];
  }
  WriteBmpFile(engine, sheet, "testfont.bmp");
}

// Counts how often each difference between neighbouring bytes of the same channel occurs in a
// 640×480 24-bit picture, and writes the counts to "out.txt".
void cmd_grptest(Engine& engine) {
  const std::string tag = EvalString(engine);
  Surface picture;
  LoadTaggedImage(engine, picture, tag);
  if (!picture.HasPixels() || picture.fileBitsPerPixel != 24 || picture.width != 640 ||
      picture.height != 480)
    return;
  const Surface& frame = engine.stage.displayFrame;
  if (frame.width == 640 && frame.height == 480) PresentFrame(engine, picture, {0, 0, 640, 480});
  // Differences run from −255 to 255, so index d + 255 covers 0 to 510.
  std::array<std::int32_t, 511> counts{};
  for (int c = 0; c < 3; ++c) {
    // Reset per channel but not per row: the first pixel is compared with 0, and each later row's
    // first pixel with the last one of the row before it in memory.
    int previous = 0;
    for (int row = 0; row < picture.height; ++row) {  // memory order: the bottom row first
      const std::uint8_t* p = picture.pixels.data() + std::size_t(row) * picture.stride;
      for (int x = 0; x < picture.width; ++x) {
        const int v = p[x * 3 + c];
        // A step from 10 to 7 is −3 and adds to entry 252.
        ++counts[std::size_t(v - previous + 255)];
        previous = v;
      }
    }
  }
  // Text mode as on Windows: CR LF line ends.
  std::string out = Format(Msg::kGrptestHeading, tag) + "\r\n";
  for (int d = -255; d <= 255; ++d)
    if (counts[std::size_t(d + 255)] > 0)
      out += std::to_string(d) + " = " + std::to_string(counts[std::size_t(d + 255)]) + "\r\n";
  engine.platform.files.WriteAtomically("out.txt", out);
}

// The picture file copied into the background from (0, 0), clipped to it; the background's
// tag and name stay, and the change shows with the next composition of that area.
void cmd_convgif(Engine& engine) {
  const std::string name = EvalString(engine);
  const std::optional<std::string> bytes = engine.platform.files.ReadBinary(name);
  if (!bytes) return;
  const auto picture =
      DecodeWithPixbuf({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()},
                       [](int w, int h) { return PixelSizeAllowed(w, h, 24); });
  // The copy below moves raw 3-byte pixels, so the background must already be 24-bit.
  Surface& background = engine.stage.background;
  if (!picture || !background.HasPixels() || background.bitsPerPixel != 24) return;
  const int w = std::min(picture->width, background.width);
  const int h = std::min(picture->height, background.height);
  // The decoded rows lie bottom first, so row y from the top is found at height − 1 − y; this must
  // use the picture's full height, not the clipped h.
  for (int y = 0; y < h; ++y)
    std::memcpy(background.RowFromTop(y),
                picture->pixels.data() + std::size_t(picture->height - 1 - y) * picture->stride,
                std::size_t(w) * 3);
}

}  // namespace korv
