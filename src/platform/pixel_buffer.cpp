/*
 * Sizes, allocates and clears pixel buffers whose rows are padded to 4 bytes. MakeBlankPixels
 * empties the buffer, checks the size and only then allocates zeroed rows.
 */
#include "platform/pixel_buffer.h"

namespace korv {

int RowStride(int width, int bitsPerPixel) {
  // Rounds up to whole 32-bit units: 33 pixels of 1 bit give 64 / 32 * 4 = 8 bytes.
  return static_cast<int>((static_cast<std::int64_t>(bitsPerPixel) * width + 31) / 32 * 4);
}

bool PixelSizeAllowed(int width, int height, int bitsPerPixel) {
  constexpr int kMaxSide = 32767;
  // 256 MiB, inclusive: 8192 × 8192 at 32 bits is exactly the limit and passes.
  constexpr std::int64_t kMaxBytes = std::int64_t{256} << 20;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (bitsPerPixel <= 0 || bitsPerPixel > 32) return false;
  return static_cast<std::int64_t>(RowStride(width, bitsPerPixel)) * height <= kMaxBytes;
}

bool MakeBlankPixels(PixelBuffer& buffer, int width, int height, int bitsPerPixel) {
  // Done before the check, so a refused size leaves an empty buffer, not the old picture.
  EmptyPixels(buffer);
  if (!PixelSizeAllowed(width, height, bitsPerPixel)) return false;
  buffer.width = width;
  buffer.height = height;
  buffer.bitsPerPixel = bitsPerPixel;
  buffer.fileBitsPerPixel = bitsPerPixel;
  buffer.stride = RowStride(width, bitsPerPixel);
  buffer.pixels.assign(static_cast<std::size_t>(buffer.stride) * height, 0);
  return true;
}

void EmptyPixels(PixelBuffer& buffer) {
  buffer.width = buffer.height = buffer.stride = 0;
  buffer.bitsPerPixel = 24;
  buffer.fileBitsPerPixel = 24;
  buffer.compression = 0;
  buffer.palette.clear();
  buffer.pixels.clear();
  buffer.pixels.shrink_to_fit();
}

}  // namespace korv
