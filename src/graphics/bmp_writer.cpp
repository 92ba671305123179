#include "graphics/bmp_writer.h"

#include <algorithm>

#include "core/engine.h"
#include "platform/files.h"

namespace korv {

namespace {

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Pictures of 1, 4 and 8 bits carry a palette; a picture without one gets all of the
// depth's entries (black), so every reader finds the rows where the header says.
std::uint32_t PaletteEntries(const PixelBuffer& picture) {
  const int bits = picture.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8) return 0;
  const std::uint32_t most = 1u << bits;
  const std::uint32_t count = static_cast<std::uint32_t>(picture.PaletteCount());
  return count == 0 ? most : std::min(count, most);
}

}  // namespace

std::string EncodeBmpFile(const PixelBuffer& picture) {
  if (!picture.HasPixels()) return {};
  const std::uint32_t entries = PaletteEntries(picture);
  const std::uint64_t rowBytes =
      static_cast<std::uint64_t>(RowStride(picture.width, picture.bitsPerPixel));
  const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(picture.height);
  const std::uint32_t dataAt = 14 + 40 + 4 * entries;
  std::string out;
  out.reserve(dataAt + pixelBytes);
  out += "BM";
  Put32(out, static_cast<std::uint32_t>(dataAt + pixelBytes));
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, dataAt);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(picture.bitsPerPixel));
  Put32(out, 0);  // compression
  Put32(out, static_cast<std::uint32_t>(pixelBytes));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, entries);
  Put32(out, 0);
  const std::size_t paletteBytes = std::size_t{entries} * 4;
  const std::size_t kept = std::min(paletteBytes, picture.palette.size());
  out.append(picture.palette.begin(), picture.palette.begin() + kept);
  out.append(paletteBytes - kept, '\0');
  // Rows as they are in memory; a short pixel store (never made by the engine) is padded.
  const std::size_t have = std::min<std::size_t>(pixelBytes, picture.pixels.size());
  out.append(picture.pixels.begin(), picture.pixels.begin() + have);
  out.append(pixelBytes - have, '\0');
  return out;
}

bool WriteBmpFile(Engine& engine, const PixelBuffer& picture, std::string_view scriptName) {
  const std::string bytes = EncodeBmpFile(picture);
  if (bytes.empty()) return false;
  return engine.platform.files.WriteAtomically(scriptName, bytes);
}

}  // namespace korv
