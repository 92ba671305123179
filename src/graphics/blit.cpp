// BlitSprite: the source's current cell onto a 24-bit target. Each transparency mode has
// its own whole-row loop so that the per-pixel work is a few table look-ups.
#include "graphics/blit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/blend_table.h"
#include "graphics/blit_pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv {

bool SurfaceIsConsistent(const Surface& surface) {
  if (!surface.HasPixels()) return false;
  const std::int64_t rowBytes = (std::int64_t{surface.width} * surface.bitsPerPixel + 7) / 8;
  if (surface.stride < rowBytes) return false;
  return static_cast<std::int64_t>(surface.pixels.size()) >=
         std::int64_t{surface.stride} * surface.height;
}

namespace {

using blit::PixelRule;

constexpr int kRowsAhead = 2;

void Prefetch(const std::uint8_t* p, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
  __builtin_prefetch(p + bytes - 1);
}

void CopyRow(const std::uint8_t* s, std::uint8_t* d, int n) {
  std::memcpy(d, s, static_cast<std::size_t>(n) * 3);
}

void BlendRow(const std::uint8_t* s, std::uint8_t* d, int n, int alpha) {
  BlendRowConstant(s, d, d, n * 3, alpha);
}

#if defined(__SSE2__)
// Which of 16 pixels (48 bytes) are the key: bit 3p for pixel p.
std::uint64_t KeyPixels(const std::uint8_t* s, const __m128i key[3]) {
  std::uint64_t e = 0;
  for (int k = 0; k < 3; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
    e |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, key[k])))) << (16 * k);
  }
  return e & (e >> 1) & (e >> 2) & 0x249249249249u;
}
#endif

// key: the key's three bytes repeated over 48 bytes.
void KeyedRow(const std::uint8_t* s, std::uint8_t* d, int n, const std::uint8_t* key, int alpha) {
  const std::uint8_t* ts = kBlendTable.entries[alpha < 0 ? 255 : alpha].data();
  const std::uint8_t* td = kBlendTable.entries[alpha < 0 ? 0 : 255 - alpha].data();
  int i = 0;
#if defined(__SSE2__)
  // Groups of 16 pixels with no key pixel are copied or blended whole, groups of key pixels
  // skipped; the others go pixel by pixel below.
  __m128i keys[3];
  for (int k = 0; k < 3; ++k)
    keys[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16 * k));
  for (; i + 16 <= n; i += 16, s += 48, d += 48) {
    const std::uint64_t hits = KeyPixels(s, keys);
    if (hits == 0x249249249249u) continue;
    if (hits == 0) {
      if (alpha < 0)
        std::memcpy(d, s, 48);
      else
        BlendRowConstant(s, d, d, 48, alpha);
      continue;
    }
    for (int p = 0; p < 16; ++p) {
      if (hits >> (3 * p) & 1) continue;
      std::uint8_t* o = d + 3 * p;
      const std::uint8_t* c = s + 3 * p;
      if (alpha < 0) {
        o[0] = c[0], o[1] = c[1], o[2] = c[2];
      } else {
        for (int b = 0; b < 3; ++b) o[b] = static_cast<std::uint8_t>(ts[c[b]] + td[o[b]]);
      }
    }
  }
#endif
  for (; i < n; ++i, s += 3, d += 3) {
    if (s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
    if (alpha < 0) {
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else {
      d[0] = static_cast<std::uint8_t>(ts[s[0]] + td[d[0]]);
      d[1] = static_cast<std::uint8_t>(ts[s[1]] + td[d[1]]);
      d[2] = static_cast<std::uint8_t>(ts[s[2]] + td[d[2]]);
    }
  }
}

// Text pictures add their colour: d = min(255, s' + [d][m]), s' = s or [s][A].
void TextRow(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, int n, int alpha) {
  const std::uint8_t* ts = kBlendTable.entries[alpha < 0 ? 255 : alpha].data();
  for (int i = 0; i < n; ++i, s += 3, m += 3, d += 3) {
    const std::uint8_t* td = kBlendTable.entries[m[0]].data();
    for (int c = 0; c < 3; ++c)
      d[c] = static_cast<std::uint8_t>(std::min(255, ts[s[c]] + td[d[c]]));
  }
}

}  // namespace

namespace blit {

bool Prepare(Surface& source, const Surface& target, PixelRule& rule) {
  if (!SurfaceIsConsistent(source) || !SurfaceIsConsistent(target)) return false;
  if (target.bitsPerPixel != 24) return false;
  if (source.cellCount < 1) source.cellCount = 1;
  if (source.cell >= source.cellCount) source.cell = source.cellCount - 1;
  if (source.cell < 0) source.cell = 0;
  const bool paletted = source.bitsPerPixel == 8 && source.PaletteCount() > 0;
  if (source.bitsPerPixel != 24 && !paletted) return false;
  rule = PixelRule{};
  rule.mode = source.transparency;
  if (paletted && rule.mode == TransparencyMode::kAlpha) return false;
  rule.paletted = paletted;
  rule.isText = source.isText;
  rule.alpha = source.alpha < 0 ? -1 : std::min(source.alpha, 255);
  rule.cellWidth = source.CellWidth();
  rule.visibleWidth = source.VisibleCellWidth();
  rule.cellLeft = source.cell * rule.cellWidth;
  if (rule.visibleWidth <= 0) return false;
  if (paletted) {
    // Entries the file did not give stay black, so every index has a colour.
    const int count = std::min(source.PaletteCount(), 256);
    for (int i = 0; i < count; ++i)
      std::memcpy(&rule.palette[static_cast<std::size_t>(i) * 3], &source.palette[i * 4], 3);
  }
  const std::uint8_t* top = source.RowFromTop(0);
  const int bytesPerPixel = paletted ? 1 : 3;
  switch (rule.mode) {
    case TransparencyMode::kLeftUp: std::memcpy(rule.key.data(), top, bytesPerPixel); break;
    case TransparencyMode::kRightUp:
      std::memcpy(rule.key.data(), top + std::size_t(source.width - 1) * bytesPerPixel,
                  bytesPerPixel);
      break;
    case TransparencyMode::kKey:
      if (paletted) {
        rule.key[0] = static_cast<std::uint8_t>(source.keyIndex);
      } else {
        rule.key = {static_cast<std::uint8_t>(source.keyBlue),
                    static_cast<std::uint8_t>(source.keyGreen),
                    static_cast<std::uint8_t>(source.keyRed)};
      }
      break;
    default: break;
  }
  rule.keyed = rule.mode == TransparencyMode::kLeftUp || rule.mode == TransparencyMode::kRightUp ||
               rule.mode == TransparencyMode::kKey;
  for (std::size_t k = 0; k < rule.keyPattern.size(); ++k) rule.keyPattern[k] = rule.key[k % 3];
  return true;
}

}  // namespace blit

void BlitSprite(Surface& source, Surface& target, std::optional<Rect> clip, int x, int y) {
  PixelRule rule;
  if (!blit::Prepare(source, target, rule)) return;
  Rect area{0, 0, target.width, target.height};
  if (clip) {
    area.left = std::max(area.left, clip->left);
    area.top = std::max(area.top, clip->top);
    area.right = std::min(area.right, clip->right);
    area.bottom = std::min(area.bottom, clip->bottom);
  }
  // Wide sums: a sprite far off screen must not wrap around onto it.
  const std::int64_t left = std::max<std::int64_t>(area.left, x);
  const std::int64_t right =
      std::min<std::int64_t>((area.right - 1), std::int64_t{x} + rule.visibleWidth - 1);
  const std::int64_t top = std::max<std::int64_t>(area.top, y);
  const std::int64_t bottom =
      std::min<std::int64_t>((area.bottom - 1), std::int64_t{y} + source.height - 1);
  if (left > right || top > bottom) return;
  const int n = static_cast<int>(right - left + 1);
  const int column = rule.cellLeft + static_cast<int>(left - x);

  std::vector<std::uint8_t> expanded(static_cast<std::size_t>(n) * 3);  // palette colours
  // Rows are stored bottom-up: going from the bottom row up reads and writes both pictures
  // in rising addresses, which the processor's prefetch follows. A picture drawn onto
  // itself keeps the top-down order.
  const bool upward = &source != &target;
  const std::int64_t rows = bottom - top + 1;
  const auto rowAt = [&](std::int64_t step) { return upward ? bottom - step : top + step; };
  const std::size_t rowBytes = std::size_t(n) * 3;
  for (std::int64_t step = 0; step < rows; ++step) {
    const std::int64_t row = rowAt(step);
    const std::uint8_t* srcRow = source.RowFromTop(static_cast<int>(row - y));
    std::uint8_t* d = target.RowFromTop(static_cast<int>(row)) + left * 3;
    if (step + kRowsAhead < rows && !rule.paletted) {
      // The bytes of a row a few ahead are asked for while this one is drawn: the row's
      // pieces lie apart in memory, more than the processor's own prefetch follows.
      const std::int64_t ahead = rowAt(step + kRowsAhead);
      const std::uint8_t* s = source.RowFromTop(static_cast<int>(ahead - y)) + column * 3;
      Prefetch(s, rowBytes);
      if (rule.mode == TransparencyMode::kAlpha) Prefetch(s + rule.visibleWidth * 3, rowBytes);
      Prefetch(target.RowFromTop(static_cast<int>(ahead)) + left * 3, rowBytes);
    }
    if (rule.paletted) {
      const std::uint8_t* idx = srcRow + column;
      if (rule.keyed) {
        for (int i = 0; i < n; ++i)
          if (idx[i] != rule.key[0])
            blit::DrawPixel(rule, &rule.palette[idx[i] * 3u], nullptr, d + i * 3);
        continue;
      }
      for (int i = 0; i < n; ++i) std::memcpy(&expanded[i * 3u], &rule.palette[idx[i] * 3u], 3);
      if (rule.alpha < 0)
        CopyRow(expanded.data(), d, n);
      else
        BlendRow(expanded.data(), d, n, rule.alpha);
      continue;
    }
    const std::uint8_t* s = srcRow + std::size_t(column) * 3;
    const std::uint8_t* m = s + std::size_t(rule.visibleWidth) * 3;
    switch (rule.mode) {
      case TransparencyMode::kAlpha:
        if (rule.isText)
          TextRow(s, m, d, n, rule.alpha);
        else
          BlendMaskedRow(s, m, d, n, rule.alpha);
        break;
      case TransparencyMode::kCopy:
        if (rule.alpha < 0)
          CopyRow(s, d, n);
        else
          BlendRow(s, d, n, rule.alpha);
        break;
      default: KeyedRow(s, d, n, rule.keyPattern.data(), rule.alpha); break;
    }
  }
}

}  // namespace korv
