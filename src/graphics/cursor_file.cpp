/*
 * Turns one picture of a cursor or icon file into blue-green-red rows plus an opacity byte per
 * pixel. PickEntry chooses a directory entry and checks that its bytes lie inside the file.
 * ReadCursorFile then checks the picture's header and computes where palette, colour rows and mask
 * begin before Sample reads any pixel. Sample and the integer readers check no bounds themselves,
 * so those checks must come first.
 */
#include "graphics/cursor_file.h"

#include <algorithm>
#include <cstdlib>

namespace korv {
namespace {

constexpr int kPointerSize = 32;  // the size a desktop pointer usually has
constexpr std::uint32_t kDibHeaderSize = 40;

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | std::uint32_t{b[at + 1]} << 8;
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

struct Entry {
  std::uint64_t offset = 0, size = 0;
  int hotX = 0, hotY = 0;
  bool isCursor = false;
};

std::optional<Entry> PickEntry(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6 || U16(bytes, 0) != 0) return std::nullopt;
  const std::uint32_t type = U16(bytes, 2), count = U16(bytes, 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + 16 * std::uint64_t{count} > bytes.size())
    return std::nullopt;
  std::optional<Entry> best;
  int bestDistance = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * std::size_t{i};
    // The width is one byte, so 256 is stored as 0.
    const int width = bytes[at] == 0 ? 256 : bytes[at];
    const int distance = std::abs(width - kPointerSize);
    // On a tie the earlier entry stays: widths 16 and 48 are both 16 away from 32, and the first
    // listed wins.
    if (best && distance >= bestDistance) continue;
    // In an icon these two hot-spot fields hold other data, so isCursor records whether they may
    // be used.
    best = Entry{U32(bytes, at + 12), U32(bytes, at + 8), static_cast<int>(U16(bytes, at + 4)),
                 static_cast<int>(U16(bytes, at + 6)), type == 2};
    bestDistance = distance;
  }
  // Both values come from 32-bit fields, so their 64-bit sum cannot wrap.
  if (best->offset + best->size > bytes.size()) return std::nullopt;
  return best;
}

// Colour index or packed colour of pixel x of a row.
std::uint32_t Sample(const std::uint8_t* row, int x, int bits) {
  // Packed pixels start at the high bits: at 4 bits, pixel 0 is the upper half of the byte and
  // pixel 1 the lower.
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 24: return row[x * 3] | row[x * 3 + 1] << 8 | std::uint32_t{row[x * 3 + 2]} << 16;
    default:
      return row[x * 4] | row[x * 4 + 1] << 8 | std::uint32_t{row[x * 4 + 2]} << 16 |
             std::uint32_t{row[x * 4 + 3]} << 24;
  }
}

}  // namespace

std::optional<CursorImage> ReadCursorFile(std::span<const std::uint8_t> bytes) {
  const std::optional<Entry> entry = PickEntry(bytes);
  if (!entry) return std::nullopt;
  const auto dib = bytes.subspan(entry->offset, entry->size);
  if (dib.size() < kDibHeaderSize) return std::nullopt;
  const std::uint32_t headerSize = U32(dib, 0);
  const auto width = static_cast<std::int32_t>(U32(dib, 4));
  const auto doubledHeight = static_cast<std::int32_t>(U32(dib, 8));
  const int bits = static_cast<int>(U16(dib, 14));
  const std::uint32_t compression = U32(dib, 16), coloursUsed = U32(dib, 32);
  // The stored height counts colour and mask rows together, so a 32-row picture says 64.
  const int height = doubledHeight / 2;
  if (headerSize < kDibHeaderSize || headerSize > dib.size() || compression != 0)
    return std::nullopt;
  if (width < 1 || width > 256 || height < 1 || height > 256) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;

  const std::uint64_t paletteCount = bits > 8                                         ? 0
                                     : coloursUsed == 0 || coloursUsed > (1u << bits) ? (1u << bits)
                                                                                      : coloursUsed;
  const std::uint64_t colourAt = headerSize + 4 * paletteCount;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes and occupy 32.
  const std::uint64_t colourStride = (std::uint64_t(width) * bits + 31) / 32 * 4;
  const std::uint64_t maskStride = (std::uint64_t(width) + 31) / 32 * 4;
  const std::uint64_t maskAt = colourAt + colourStride * height;
  // A 32-bit picture carries its own opacity and may leave the mask out.
  const bool hasMask = maskAt + maskStride * height <= dib.size();
  // Keeps the palette and colour rows inside the data even when a 32-bit picture has no mask.
  if (maskAt > dib.size() || (!hasMask && bits != 32)) return std::nullopt;

  CursorImage image;
  image.width = width;
  image.height = height;
  image.stride = (width * 3 + 3) / 4 * 4;
  image.colour.assign(std::size_t(image.stride) * height, 0);
  image.opacity.assign(std::size_t(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = dib.data() + colourAt + colourStride * y;
    for (int x = 0; x < width; ++x) {
      std::uint32_t value = Sample(row, x, bits);
      // An index past the palette becomes black. The fourth palette byte is masked off, or it
      // would be taken for opacity below.
      if (bits <= 8)
        value =
            value < paletteCount ? U32(dib, headerSize + 4 * std::size_t{value}) & 0xFFFFFFu : 0;
      std::uint8_t* out = &image.colour[std::size_t(image.stride) * y + x * 3];
      out[0] = static_cast<std::uint8_t>(value), out[1] = static_cast<std::uint8_t>(value >> 8);
      out[2] = static_cast<std::uint8_t>(value >> 16);
      image.opacity[std::size_t(width) * y + x] = static_cast<std::uint8_t>(value >> 24);
      anyAlpha |= (value >> 24) != 0;
    }
  }
  // Without opacity of its own the mask decides: a set bit is clear.
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = hasMask ? dib.data() + maskAt + maskStride * y : nullptr;
      for (int x = 0; x < width; ++x)
        image.opacity[std::size_t(width) * y + x] = row && Sample(row, x, 1) ? 0 : 255;
    }
  }
  // A cursor's hot spot is held inside the picture, while an icon uses its centre.
  image.hotX = entry->isCursor ? std::min(entry->hotX, width - 1) : width / 2;
  image.hotY = entry->isCursor ? std::min(entry->hotY, height - 1) : height / 2;
  return image;
}

}  // namespace korv
