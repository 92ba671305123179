#include "graphics/bmp_writer.h"

namespace korv {

namespace {

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string EncodeBmpFile(const Surface& surface) {
  const std::uint32_t paletteBytes = static_cast<std::uint32_t>(surface.palette.size());
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(surface.pixels.size());
  const std::uint32_t dataAt = 14 + 40 + paletteBytes;
  std::string out;
  out.reserve(dataAt + pixelBytes);
  out += "BM";
  Put32(out, dataAt + pixelBytes);
  Put32(out, 0);
  Put32(out, dataAt);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(surface.width));
  Put32(out, static_cast<std::uint32_t>(surface.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(surface.bitsPerPixel));
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, paletteBytes / 4);
  Put32(out, 0);
  out.append(surface.palette.begin(), surface.palette.end());
  out.append(surface.pixels.begin(), surface.pixels.end());
  return out;
}

}  // namespace korv
