// A plain picture in memory as the codecs and the archive tools make it: a bitmap with
// bottom-up rows padded to 4 bytes, of any depth, with its palette.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace korv {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;      // 1, 4, 8, 16, 24 or 32 as delivered; 24 for engine-made pictures
  int fileBitsPerPixel = 24;  // the depth of the file read (bitmap files deliver 8 or 24)
  int stride = 0;             // bytes per row
  int compression = 0;        // the bitmap file's compression field
  std::vector<std::uint8_t> palette;  // 4 bytes an entry: blue, green, red, 0
  std::vector<std::uint8_t> pixels;   // rows bottom-up; none while empty

  bool HasPixels() const { return width > 0 && height > 0 && !pixels.empty(); }
  int PaletteCount() const { return static_cast<int>(palette.size() / 4); }
  // Pixel row y counted from the top.
  std::uint8_t* RowFromTop(int y) {
    return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  const std::uint8_t* RowFromTop(int y) const {
    return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  FrameView View() const { return FrameView{pixels.data(), width, height, stride}; }
};

// ((bitsPerPixel × width + 31) / 32) × 4.
int RowStride(int width, int bitsPerPixel);
// Whether a picture of that size may be made: sides up to 32767 and at most 256 MiB of
// pixels, so lying headers cannot ask for more memory than any real picture needs.
bool PixelSizeAllowed(int width, int height, int bitsPerPixel);

// Releases the pixels and palette and gives zero-filled pixels of that size. False (and an
// empty buffer) when the size is not allowed.
bool MakeBlankPixels(PixelBuffer& buffer, int width, int height, int bitsPerPixel = 24);
// Releases the pixels and palette.
void EmptyPixels(PixelBuffer& buffer);

}  // namespace korv
