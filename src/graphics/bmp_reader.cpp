#include "graphics/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "graphics/picture_files.h"
#include "graphics/surface.h"
#include "platform/picture_decoders.h"
#include "platform/pixel_buffer.h"

namespace korv {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;  // OS/2 1.x

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Layout {
  std::int32_t width = 0;
  int height = 0;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha (16 and 32 bits)
  std::size_t paletteAt = 0;
  std::uint32_t paletteCount = 0;
  int entrySize = 4;  // OS/2 1.x palettes have 3 bytes an entry
  std::size_t pixelsAt = 0;
};

bool ReadLayout(std::span<const std::uint8_t> bytes, Layout& l) {
  if (bytes.size() < kFileHeaderSize + kCoreHeaderSize) return false;
  const std::uint8_t* info = bytes.data() + kFileHeaderSize;
  const std::uint32_t infoSize = Le32(info);
  if (infoSize > bytes.size() - kFileHeaderSize) return false;
  std::uint32_t coloursUsed = 0;
  std::size_t afterHeader = kFileHeaderSize + infoSize;
  if (infoSize == kCoreHeaderSize) {
    l.width = Le16(info + 4);
    l.height = Le16(info + 6);
    l.bits = Le16(info + 10);
    l.entrySize = 3;
  } else {
    // Shorter OS/2 2.x headers leave the later fields zero.
    if (infoSize < 16) return false;
    std::uint8_t header[kInfoHeaderSize] = {};
    std::memcpy(header, info, std::min<std::size_t>(infoSize, kInfoHeaderSize));
    l.width = static_cast<std::int32_t>(Le32(header + 4));
    const auto rawHeight = static_cast<std::int32_t>(Le32(header + 8));
    if (rawHeight == INT32_MIN) return false;
    l.topDown = rawHeight < 0;
    l.height = l.topDown ? -rawHeight : rawHeight;
    l.bits = Le16(header + 14);
    l.compression = Le32(header + 16);
    coloursUsed = Le32(header + 32);
    if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
      const std::size_t maskCount = l.compression == kAlphaBitFields ? 4 : 3;
      if (infoSize >= 52) {
        // V2 and later headers hold the masks themselves (V3 and later the alpha one too).
        for (std::size_t i = 0; i < 4; ++i)
          if (40 + i * 4 + 4 <= infoSize) l.masks[i] = Le32(info + 40 + i * 4);
      } else {
        if (bytes.size() - afterHeader < maskCount * 4) return false;
        for (std::size_t i = 0; i < maskCount; ++i)
          l.masks[i] = Le32(bytes.data() + afterHeader + i * 4);
        afterHeader += maskCount * 4;
      }
    } else if (l.bits == 32 && infoSize >= 56) {
      l.masks[3] = Le32(info + 52);
    }
  }
  if (l.compression == kRgb && l.bits == 16) l.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (l.compression == kRgb && l.bits == 32) l.masks = {0xFF0000, 0xFF00, 0xFF, l.masks[3]};
  switch (l.compression) {
    case kRgb:
      if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
        return false;
      break;
    case kRle8:
      if (l.bits != 8) return false;
      break;
    case kRle4:
      if (l.bits != 4) return false;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (l.bits != 16 && l.bits != 32) return false;
      break;
    default: return false;
  }
  l.paletteCount = coloursUsed;
  if (l.paletteCount == 0) l.paletteCount = l.bits <= 8 ? (1u << l.bits) : 0;
  if (l.paletteCount > 256) return false;  // no real bitmap has more
  l.paletteAt = afterHeader;
  const std::size_t paletteBytes = std::size_t{l.paletteCount} * l.entrySize;
  if (bytes.size() - l.paletteAt < paletteBytes) return false;
  const std::size_t paletteEnd = l.paletteAt + paletteBytes;
  // Some writers leave a gap before the rows; the offset is trusted only where it can be.
  const std::uint32_t dataOffset = Le32(bytes.data() + 10);
  l.pixelsAt = dataOffset >= paletteEnd && dataOffset < bytes.size() ? dataOffset : paletteEnd;
  return true;
}

// Row y of the picture counted from the bottom, as the file stores it.
std::uint8_t* RowFromBottom(Surface& s, int y) {
  return s.pixels.data() + static_cast<std::size_t>(y) * s.stride;
}

// Rows of 1, 4 or 8 bits, one palette index a byte.
void UnpackIndices(const Layout& l, const std::uint8_t* from, int fileStride, Surface& s) {
  for (int y = 0; y < l.height; ++y) {
    const std::uint8_t* row = from + static_cast<std::size_t>(y) * fileStride;
    std::uint8_t* to = l.topDown ? s.RowFromTop(y) : RowFromBottom(s, y);
    switch (l.bits) {
      case 8: std::memcpy(to, row, static_cast<std::size_t>(l.width)); break;
      case 4:
        for (int x = 0; x < l.width; ++x) to[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        break;
      default:
        for (int x = 0; x < l.width; ++x) to[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    }
  }
}

// RLE8 and RLE4: runs, absolute stretches padded to 2 bytes, line ends, deltas. Pixels the
// stream skips or never reaches keep index 0; a damaged stream ends the picture there.
void DecodeRle(const Layout& l, std::span<const std::uint8_t> data, Surface& s) {
  const bool four = l.compression == kRle4;
  int x = 0, y = 0;
  auto rowAt = [&](int at) { return l.topDown ? s.RowFromTop(at) : RowFromBottom(s, at); };
  std::uint8_t* row = rowAt(0);
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    const std::uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      const int n = std::min<int>(count, std::max(0, l.width - x));
      if (!four) {
        std::memset(row + x, value, static_cast<std::size_t>(n));
      } else {
        for (int i = 0; i < n; ++i) row[x + i] = i % 2 ? value & 15 : value >> 4;
      }
      x += count;
      continue;
    }
    if (value == 1) return;
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 2) {
      if (at + 2 > data.size()) return;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      const std::size_t stored = four ? (value + 1u) / 2 : value;
      if (data.size() - at < stored) return;
      const int n = std::min<int>(value, std::max(0, l.width - x));
      for (int i = 0; i < n; ++i)
        row[x + i] = four ? (i % 2 ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i];
      x += value;
      at += (stored + 1) & ~std::size_t{1};
    }
    if (y >= l.height) return;
    row = rowAt(y);
  }
}

// A channel of a bit-field pixel scaled to 8 bits: shorter fields repeat their bits (so the
// largest value is 255), longer ones keep their top 8 bits.
struct Channel {
  int shift = 0;
  int width = 0;
  std::array<std::uint8_t, 256> scaled{};

  explicit Channel(std::uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    width = std::min(32 - shift, std::countr_one(mask >> shift));
    if (width > 8) return;
    for (std::uint32_t v = 0; v < (1u << width); ++v) {
      std::uint32_t repeated = 0;
      int filled = 0;
      for (; filled < 8; filled += width) repeated = (repeated << width) | v;
      scaled[v] = static_cast<std::uint8_t>(repeated >> (filled - 8));
    }
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (width == 0) return 0;
    const std::uint32_t v = (pixel >> shift) & ((width >= 32 ? 0 : 1u << width) - 1);
    return width <= 8 ? scaled[v] : static_cast<std::uint8_t>(v >> (width - 8));
  }
};

// A row of blue, green, red and a fourth byte into three bytes a pixel: each pixel is
// stored as four bytes whose last one the next pixel overwrites; the last pixel takes three.
void DropFourthBytes(const std::uint8_t* row, std::uint8_t* to, int width) {
  int x = 0;
  for (; x + 1 < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + std::size_t(x) * 4, 4);
    std::memcpy(to + std::size_t(x) * 3, &pixel, 4);
  }
  if (x < width) std::memcpy(to + std::size_t(x) * 3, row + std::size_t(x) * 4, 3);
}

// 16- and 32-bit rows into blue-green-red rows; the opacities, top-down, when asked for.
void UnpackTrueColour(const Layout& l, const std::uint8_t* from, int fileStride,
                      DecodedPicture& out, bool wantAlpha) {
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), alpha(l.masks[3]);
  const bool plain32 =
      l.bits == 32 && l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF;
  if (wantAlpha) out.alpha.assign(static_cast<std::size_t>(l.width) * l.height, 255);
  for (int y = 0; y < l.height; ++y) {
    const std::uint8_t* row = from + static_cast<std::size_t>(y) * fileStride;
    const int top = l.topDown ? y : l.height - 1 - y;
    std::uint8_t* to =
        out.pixels.data() + static_cast<std::size_t>(l.height - 1 - top) * out.stride;
    std::uint8_t* opacity =
        wantAlpha ? out.alpha.data() + static_cast<std::size_t>(top) * l.width : nullptr;
    if (plain32 && !opacity) {
      DropFourthBytes(row, to, l.width);
      continue;
    }
    for (int x = 0; x < l.width; ++x, to += 3) {
      if (plain32) {
        std::memcpy(to, row + x * 4, 3);
        if (opacity) opacity[x] = alpha(Le32(row + x * 4));
        continue;
      }
      const std::uint32_t v = l.bits == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
      to[0] = blue(v);
      to[1] = green(v);
      to[2] = red(v);
      if (opacity) opacity[x] = alpha(v);
    }
  }
}

}  // namespace

bool ReadBmp(std::span<const std::uint8_t> bytes, Surface& surface, int alphaCells) {
  EmptySurface(surface);
  Layout l;
  if (!ReadLayout(bytes, l)) return false;
  const bool paletted = l.bits <= 8;
  if (!PixelSizeAllowed(l.width, l.height, l.bits) ||
      !PixelSizeAllowed(l.width, l.height, paletted ? 8 : 24))
    return false;
  const std::uint8_t* pixels = bytes.data() + l.pixelsAt;
  const std::size_t available = bytes.size() - l.pixelsAt;
  const int fileStride = RowStride(l.width, l.bits);
  const bool packed = l.compression == kRle8 || l.compression == kRle4;
  if (!packed && available < static_cast<std::size_t>(fileStride) * l.height) return false;

  if (paletted) {
    if (!MakeBlankSurface(surface, l.width, l.height, 8)) return false;
    surface.palette.assign(std::size_t{l.paletteCount} * 4, 0);
    for (std::uint32_t i = 0; i < l.paletteCount; ++i)
      std::memcpy(&surface.palette[i * 4], bytes.data() + l.paletteAt + i * l.entrySize, 3);
    if (packed) {
      DecodeRle(l, {pixels, available}, surface);
    } else {
      UnpackIndices(l, pixels, fileStride, surface);
    }
  } else if (l.bits == 24) {
    if (!MakeBlankSurface(surface, l.width, l.height, 24)) return false;
    for (int y = 0; y < l.height; ++y)
      std::memcpy(l.topDown ? surface.RowFromTop(y) : RowFromBottom(surface, y),
                  pixels + static_cast<std::size_t>(y) * fileStride, surface.stride);
  } else {
    DecodedPicture picture;
    picture.width = l.width;
    picture.height = l.height;
    picture.stride = RowStride(l.width, 24);
    picture.pixels.assign(static_cast<std::size_t>(picture.stride) * l.height, 0);
    const bool wantAlpha = alphaCells > 0 && l.bits == 32 && l.masks[3] != 0;
    UnpackTrueColour(l, pixels, fileStride, picture, wantAlpha);
    // An alpha channel of zeros only is a writer's leftover, not a transparent picture.
    const bool realAlpha = wantAlpha && std::any_of(picture.alpha.begin(), picture.alpha.end(),
                                                    [](std::uint8_t a) { return a != 0; });
    if (realAlpha) {
      if (!ToAlphaLayout(picture, surface, alphaCells)) return false;
    } else {
      surface.width = picture.width;
      surface.height = picture.height;
      surface.bitsPerPixel = 24;
      surface.stride = picture.stride;
      surface.pixels = std::move(picture.pixels);
    }
  }
  surface.fileBitsPerPixel = l.bits;
  surface.compression = static_cast<int>(l.compression);
  return true;
}

}  // namespace korv
