/*
 * Turns pictures of any supported depth into 24-bit ones, pixel by pixel. CopyAs24Bit makes a
 * blank target, skips positions outside the source and asks PixelColour for the rest, which
 * unpacks the bits or looks up the palette.
 */
#include "graphics/picture_depth.h"

#include <cstring>

namespace korv {

std::array<std::uint8_t, 3> PixelColour(const PixelBuffer& p, int x, int y) {
  const std::uint8_t* row = p.RowFromTop(y);
  auto fromPalette = [&](int index) -> std::array<std::uint8_t, 3> {
    // Palette entries take four bytes, of which the first three are used.
    const std::size_t at = std::size_t(index) * 4;
    if (at + 3 > p.palette.size()) return {0, 0, 0};
    return {p.palette[at], p.palette[at + 1], p.palette[at + 2]};
  };
  switch (p.bitsPerPixel) {
    // The leftmost pixel sits in the highest bit.
    case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return fromPalette(row[x]);
    case 16: {
      const int v = row[x * 2] | row[x * 2 + 1] << 8;
      // Repeating the top bits stretches 0 to 31 over the full range: 31 becomes 255, 16 becomes
      // 132.
      auto five = [](int c) { return std::uint8_t(c << 3 | c >> 2); };
      return {five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31)};
    }
    case 24: return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    case 32: return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    default: return {0, 0, 0};
  }
}

bool CopyAs24Bit(const PixelBuffer& picture, int x, int y, int width, int height, Surface& out) {
  if (!MakeBlankSurface(out, width, height, 24)) return false;
  if (!picture.HasPixels()) return true;
  for (int j = 0; j < height; ++j) {
    const std::int64_t sy = std::int64_t{y} + j;
    if (sy < 0 || sy >= picture.height) continue;
    std::uint8_t* to = out.RowFromTop(j);
    for (int i = 0; i < width; ++i) {
      const std::int64_t sx = std::int64_t{x} + i;
      if (sx < 0 || sx >= picture.width) continue;
      const auto bgr = PixelColour(picture, int(sx), int(sy));
      std::memcpy(to + i * 3, bgr.data(), 3);
    }
  }
  return true;
}

}  // namespace korv
