#include "graphics/bmp_reader.h"

#include <cstring>

#include "graphics/surface.h"
#include "platform/pixel_buffer.h"

namespace korv {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadBmp(std::span<const std::uint8_t> bytes, Surface& surface) {
  EmptySurface(surface);
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return false;
  const std::uint8_t* info = bytes.data() + kFileHeaderSize;
  // Larger information headers (later versions) put the palette after themselves.
  std::uint32_t infoSize = Le32(info);
  if (infoSize < kInfoHeaderSize) return false;
  const std::int32_t width = static_cast<std::int32_t>(Le32(info + 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(Le32(info + 8));
  const int bits = Le16(info + 14);
  const std::uint32_t compression = Le32(info + 16);
  const std::uint32_t coloursUsed = Le32(info + 32);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (rawHeight == INT32_MIN) return false;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  if (!PixelSizeAllowed(width, height, bits)) return false;
  std::uint32_t paletteCount = coloursUsed;
  if (paletteCount == 0) paletteCount = bits <= 8 ? (1u << bits) : 0;
  if (paletteCount > 256) return false;  // no real bitmap has more
  const std::size_t paletteAt = kFileHeaderSize + infoSize;
  const std::size_t paletteBytes = std::size_t{paletteCount} * 4;
  if (paletteAt > bytes.size() || bytes.size() - paletteAt < paletteBytes) return false;
  const int stride = RowStride(width, bits);
  const std::size_t pixelBytes = static_cast<std::size_t>(stride) * height;
  const std::size_t pixelsAt = paletteAt + paletteBytes;
  if (compression == 0 && bytes.size() - pixelsAt < pixelBytes) return false;

  if (!MakeBlankSurface(surface, width, height, bits)) return false;
  surface.compression = static_cast<int>(compression);
  surface.palette.assign(bytes.begin() + paletteAt, bytes.begin() + paletteAt + paletteBytes);
  for (std::size_t i = 3; i < surface.palette.size(); i += 4) surface.palette[i] = 0;
  if (compression != 0) return true;
  const std::uint8_t* pixels = bytes.data() + pixelsAt;
  if (!topDown) {
    std::memcpy(surface.pixels.data(), pixels, pixelBytes);
  } else {
    for (int y = 0; y < height; ++y)
      std::memcpy(surface.RowFromTop(y), pixels + static_cast<std::size_t>(y) * stride, stride);
  }
  return true;
}

}  // namespace korv
