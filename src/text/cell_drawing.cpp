#include "text/cell_drawing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KORV_WIDE_TEXT 1  // 256-bit products where the processor has them, chosen at run time
#endif

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/row_copy.h"
#include "text/message_window.h"

namespace korv {
namespace {

const auto& T = kBlendTable.entries;
constexpr int kMaxGlyphSide = 512;  // glyph coverage sides are clamped to this

void Darken(std::uint8_t* p, int coverage) {
  const auto& row = T[255 - coverage];
  p[0] = row[p[0]], p[1] = row[p[1]], p[2] = row[p[2]];
}

void OffsetShadow(Surface& frame, const GlyphCoverage& g, int x, int y) {
  const int i0 = std::max(0, -x), i1 = std::min(g.width, frame.width - x);
  const int j0 = std::max(0, -y), j1 = std::min(g.height, frame.height - y);
  for (int j = j0; j < j1; ++j) {
    const std::uint8_t* c = g.bytes + std::size_t(j) * g.width;
    std::uint8_t* row = frame.RowFromTop(y + j);
    for (int i = i0; i < i1; ++i)
      if (c[i] != 0) Darken(row + (x + i) * 3, c[i]);
  }
}

#if defined(__SSE2__)
__m128i Times(__m128i a, __m128i w) {
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(a, w), magic), 7);
}
__m128i Load16(const std::uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}
void Store16(std::uint8_t* q, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v); }

// Sixteen bytes of the blend below.
template <bool kShade>
__m128i ShadeAndAdd16(const std::uint8_t* p, const std::uint8_t* cover, const std::uint8_t* left,
                      const std::uint8_t* tint) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i pv = Load16(p), c = Load16(cover);
  const auto half = [&](__m128i pv, __m128i c, __m128i l) {
    const __m128i d = kShade ? Times(pv, _mm_sub_epi16(full, l)) : pv;
    return Times(d, _mm_sub_epi16(full, c));
  };
  const __m128i l = kShade ? Load16(left) : zero;
  const __m128i lo =
      half(_mm_unpacklo_epi8(pv, zero), _mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(l, zero));
  const __m128i hi =
      half(_mm_unpackhi_epi8(pv, zero), _mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(l, zero));
  return _mm_add_epi8(_mm_packus_epi16(lo, hi), Load16(tint));
}

// A span of sixteen bytes or more: chunks, and a last one that overlaps the one before,
// worked from the bytes as they were, first, so the bytes both write get the same value.
template <bool kShade>
void ShadeAndAddChunks(std::uint8_t* p, const std::uint8_t* cover, const std::uint8_t* left,
                       const std::uint8_t* tint, int bytes) {
  const int last = bytes - 16;
  const __m128i end = ShadeAndAdd16<kShade>(p + last, cover + last, left + last, tint + last);
  for (int i = 0; i < last; i += 16)
    Store16(p + i, ShadeAndAdd16<kShade>(p + i, cover + i, left + i, tint + i));
  Store16(p + last, end);
}
#endif

#if defined(KORV_WIDE_TEXT)
__attribute__((target("avx2"))) inline __m256i TimesWide(__m256i a, __m256i w) {
  const __m256i magic = _mm256_set1_epi16(static_cast<short>(0x8081));
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(a, w), magic), 7);
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

// Thirty-two bytes of the blend below (unpacking and packing both work per 128-bit lane, so
// the bytes come back in their order).
template <bool kShade>
__attribute__((target("avx2"))) inline __m256i ShadeAndAdd32(const std::uint8_t* p,
                                                             const std::uint8_t* cover,
                                                             const std::uint8_t* left,
                                                             const std::uint8_t* tint) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i pv = Load32(p), c = Load32(cover);
  const __m256i l = kShade ? Load32(left) : zero;
  const auto half = [&](__m256i pv, __m256i c, __m256i l) __attribute__((target("avx2"))) {
    const __m256i d = kShade ? TimesWide(pv, _mm256_sub_epi16(full, l)) : pv;
    return TimesWide(d, _mm256_sub_epi16(full, c));
  };
  const __m256i lo = half(_mm256_unpacklo_epi8(pv, zero), _mm256_unpacklo_epi8(c, zero),
                          _mm256_unpacklo_epi8(l, zero));
  const __m256i hi = half(_mm256_unpackhi_epi8(pv, zero), _mm256_unpackhi_epi8(c, zero),
                          _mm256_unpackhi_epi8(l, zero));
  return _mm256_add_epi8(_mm256_packus_epi16(lo, hi), Load32(tint));
}

template <bool kShade>
__attribute__((target("avx2"))) void ShadeAndAddChunksWide(std::uint8_t* p,
                                                           const std::uint8_t* cover,
                                                           const std::uint8_t* left,
                                                           const std::uint8_t* tint, int bytes) {
  if (bytes < 32) return ShadeAndAddChunks<kShade>(p, cover, left, tint, bytes);
  const int last = bytes - 32;
  const __m256i end = ShadeAndAdd32<kShade>(p + last, cover + last, left + last, tint + last);
  for (int i = 0; i < last; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i),
                        ShadeAndAdd32<kShade>(p + i, cover + i, left + i, tint + i));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + last), end);
}
#endif

// Per byte: p := [p][255 − l], then p := [p][255 − c] + t, where t = [colour][c] comes
// tinted from the cache. The products use the high multiply that equals the BlendTable entry
// for every pair (the row blends of the graphics use the same one); [p][255 − c] + t never
// exceeds 255. Without a shadow, l is zero and [p][255] = p.
template <bool kShade>
void ShadeAndAddRow(std::uint8_t* p, const std::uint8_t* cover, const std::uint8_t* left,
                    const std::uint8_t* tint, int bytes) {
#if defined(__SSE2__)
  if (bytes >= 16) {
#if defined(KORV_WIDE_TEXT)
    static const bool wide = __builtin_cpu_supports("avx2");  // a fact of the processor
    if (wide) return ShadeAndAddChunksWide<kShade>(p, cover, left, tint, bytes);
#endif
    return ShadeAndAddChunks<kShade>(p, cover, left, tint, bytes);
  }
#endif
  for (int i = 0; i < bytes; ++i) {
    const int shaded = kShade ? T[p[i]][255 - left[i]] : p[i];
    p[i] = std::uint8_t(T[shaded][255 - cover[i]] + tint[i]);
  }
}

}  // namespace

std::array<int, 3> ColourChannels(std::int32_t colour) {
  return {(colour >> 16) & 255, (colour >> 8) & 255, colour & 255};
}

void BlendGlyph(Engine& engine, Surface& frame, const GlyphCoverage& g, const GlyphPlacement& at) {
  if (g.bytes == nullptr || g.width <= 0 || g.height <= 0 || g.width > kMaxGlyphSide ||
      !frame.HasPixels())
    return;
  if (at.shadow == GlyphShadow::kOffset) OffsetShadow(frame, g, at.x + at.dx, at.y + at.dy);

  MessageWindow& window = engine.text;
  const bool record = at.record && window.textLayer.width == frame.width &&
                      window.textLayer.height == frame.height &&
                      window.coverage.size() == std::size_t(frame.width) * frame.height;
  const int x = at.x, y = at.y;
  const int i0 = std::max(0, -x), i1 = std::min(g.width, frame.width - x);
  const int j0 = std::max(0, -y), j1 = std::min(g.height, frame.height - y);
  if (i0 >= i1 || j0 >= j1) return;
  const int n = i1 - i0;
  // The layer's pixels are [colour][c] per channel and the map's the coverage, whichever way
  // the frame is blended below, so the glyph's coverage rows are all they need later. Held in
  // skip mode, whose pages are cleared before anything looks at them.
  bool hold = false;
  if (record && engine.waits.skipMode) {
    const std::size_t bytes = std::size_t(n) * std::size_t(j1 - j0);
    if (window.heldCoverage.size() + bytes > window.mostHeldCoverage) FlushTextLayer(window);
    hold = bytes <= window.mostHeldCoverage;
    if (hold) {
      window.heldGlyphs.push_back({x + i0, y + j0, n, j1 - j0, at.rgb});
      const std::size_t start = window.heldCoverage.size();
      window.heldCoverage.resize(start + bytes);
      for (int j = j0; j < j1; ++j)
        std::memcpy(window.heldCoverage.data() + start + std::size_t(j - j0) * n,
                    g.bytes + std::size_t(j) * g.width + i0, std::size_t(n));
    }
  }
  if (record) {
    const Rect drawn{x + i0, y + j0, x + i1, y + j1};
    std::optional<Rect>& extent = window.textExtent;
    extent = !extent ? drawn
                     : Rect{std::min(extent->left, drawn.left), std::min(extent->top, drawn.top),
                            std::max(extent->right, drawn.right),
                            std::max(extent->bottom, drawn.bottom)};
  }
  const auto& red = T[at.rgb[0] & 255];
  const auto& green = T[at.rgb[1] & 255];
  const auto& blue = T[at.rgb[2] & 255];
  // [colour][c] + [p][255 − c] never exceeds 255, so the clamp of the rule is not needed.
  // The default shadow darkens pixel i + 1 by the coverage of pixel i just before pixel
  // i + 1 is written: per pixel, darken by the left neighbour's coverage, then blend.
  const bool right = at.shadow == GlyphShadow::kRight, ruby = at.shadow == GlyphShadow::kRuby;
  const int shadowed = std::min(n, frame.width - (x + i0) - 1);  // pixels with a right neighbour
  // The row's bytes: the glyph's pixels and, under the default shadow, the pixel after them.
  const int pixels = right && n <= shadowed ? n + 1 : n;
  // Whole rows go through the three-byte expansion of the cache and its tinted copy, from the
  // row's first covered byte to the last one its shadow reaches; a glyph cut by the frame's
  // left or right edge takes the pixel loop below.
  const std::uint8_t* tint =
      g.expanded != nullptr && g.spans != nullptr && i0 == 0 && i1 == g.width && !ruby
          ? TintedCoverage(engine, g, at.rgb)
          : nullptr;
  const int rowBytes = 3 * pixels;
  for (int j = j0; j < j1; ++j) {
    const std::uint8_t* c = g.bytes + std::size_t(j) * g.width + i0;
    std::uint8_t* p = frame.RowFromTop(y + j) + (x + i0) * 3;
    std::uint8_t* layer = nullptr;
    if (record && !hold) {
      window.textLayerWritten = true;
      layer = window.textLayer.RowFromTop(y + j) + (x + i0) * 3;
      std::uint8_t* map =
          window.coverage.data() + std::size_t(frame.height - 1 - (y + j)) * frame.width + x + i0;
      CopyRowBytes(map, c, std::size_t(n));
      if (tint == nullptr) std::memset(layer, 0, std::size_t(n) * 3);
    }
    if (tint != nullptr) {
      const std::size_t offset = std::size_t(j) * ExpandedRowBytes(g.width) + 3;
      if (layer) CopyRowBytes(layer, tint + offset, 3 * std::size_t(n));
      const int first = g.spans[2 * j], end = g.spans[2 * j + 1];
      if (first == end) continue;
      // The bytes that change; widened to sixteen where the row has them (clear bytes keep
      // their values).
      int from = 3 * first, to = std::min(rowBytes, 3 * (right ? end + 1 : end));
      if (to - from < 16 && rowBytes >= 16) {
        to = std::max(to, std::min(rowBytes, from + 16));
        from = to - 16;
      }
      const std::uint8_t* e = g.expanded + offset + from;
      if (right)
        ShadeAndAddRow<true>(p + from, e, e - 3, tint + offset + from, to - from);
      else
        ShadeAndAddRow<false>(p + from, e, e - 3, tint + offset + from, to - from);
      continue;
    }
    if (ruby) {
      for (int k = 0; k < n; ++k, p += 3) {
        const int v = c[k];
        if (v == 0) continue;
        if (layer) layer[3 * k] = blue[v], layer[3 * k + 1] = green[v], layer[3 * k + 2] = red[v];
        const auto& keep = T[255 - v];
        p[0] = std::uint8_t(keep[p[0]] + blue[v]);
        p[1] = std::uint8_t(keep[p[1]] + green[v]);
        p[2] = std::uint8_t(keep[p[2]] + red[v]);
        if (k < shadowed && v > 64)
          p[3] = std::uint8_t(p[3] >> 2), p[4] = std::uint8_t(p[4] >> 2),
          p[5] = std::uint8_t(p[5] >> 2);
      }
      continue;
    }
    // Most of a glyph's pixels are clear and, with a clear left neighbour, stay as they are:
    // only covered or shadowed pixels are worked, each p := [[p][255 − l]][255 − c] + [colour][c].
    int l = 0;
    for (int k = 0; k < pixels; ++k, p += 3) {
      const int v = k < n ? c[k] : 0;
      const int shade = right ? l : 0;
      l = v;
      if ((v | shade) == 0) continue;
      if (layer && v)
        layer[3 * k] = blue[v], layer[3 * k + 1] = green[v], layer[3 * k + 2] = red[v];
      const auto& dark = T[255 - shade];
      const auto& keep = T[255 - v];
      p[0] = std::uint8_t(keep[dark[p[0]]] + blue[v]);
      p[1] = std::uint8_t(keep[dark[p[1]]] + green[v]);
      p[2] = std::uint8_t(keep[dark[p[2]]] + red[v]);
    }
  }
}

GlyphShadow WindowShadow(const MessageWindow& window) {
  if (!window.shadow) return GlyphShadow::kNone;
  return window.shadowOffset.set ? GlyphShadow::kOffset : GlyphShadow::kRight;
}

GlyphStyle MessageStyle(const MessageWindow& window) {
  GlyphStyle style;
  SetMessageStyle(window, style);
  return style;
}

void SetMessageStyle(const MessageWindow& window, GlyphStyle& style) {
  style.face.assign(window.faceName);  // keeps the string's room: no allocation per cell
  style.width = window.fontWidth;
  style.height = window.fontHeight;
  style.bold = window.bold;
  style.vertical = window.verticalNow;
  style.supersampled = GlyphStyle{}.supersampled;
}

int RubyWidth(const MessageWindow& window) {
  return window.ruby.width > 0 ? window.ruby.width : window.fontWidth / 2;
}
int RubyHeight(const MessageWindow& window) {
  return window.ruby.height > 0 ? window.ruby.height : window.fontHeight / 2;
}

void PresentArea(Engine& engine, int x, int y, int width, int height) {
  const Surface& frame = engine.stage.displayFrame;
  if (!frame.HasPixels() || width <= 0 || height <= 0) return;
  const std::int64_t left = std::max(0, x), top = std::max(0, y);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, frame.width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, frame.height);
  if (left >= right || top >= bottom) return;
  PresentFrame(engine, frame, Rect{int(left), int(top), int(right), int(bottom)});
}

void PresentWindowRect(Engine& engine) {
  Rect r;
  if (!WindowRect(engine, r)) return;
  PresentDisplayFrame(engine, r);
}

void FlushTextLayer(MessageWindow& window) {
  if (window.heldGlyphs.empty()) return;
  Surface& layer = window.textLayer;
  const int width = layer.width, height = layer.height;
  const std::uint8_t* c = window.heldCoverage.data();
  if (window.coverage.size() == std::size_t(width) * height) {
    window.textLayerWritten = true;
    for (const MessageWindow::HeldGlyph& g : window.heldGlyphs) {
      const auto& red = T[g.rgb[0] & 255];
      const auto& green = T[g.rgb[1] & 255];
      const auto& blue = T[g.rgb[2] & 255];
      for (int j = 0; j < g.rows; ++j, c += g.width) {
        const int y = g.top + j;
        std::memcpy(window.coverage.data() + std::size_t(height - 1 - y) * width + g.left, c,
                    std::size_t(g.width));
        std::uint8_t* p = layer.RowFromTop(y) + g.left * 3;
        for (int k = 0; k < g.width; ++k, p += 3) {
          const int v = c[k];
          p[0] = blue[v], p[1] = green[v], p[2] = red[v];
        }
      }
    }
  }
  ClearHeldGlyphs(window);
}

void ClearHeldGlyphs(MessageWindow& window) {
  window.heldGlyphs.clear();
  window.heldCoverage.clear();
}

void ClearTextLayer(Engine& engine) {
  MessageWindow& window = engine.text;
  ClearHeldGlyphs(window);  // cleared below: what was held needs no writing
  const int w = ScreenWidth(engine), h = ScreenHeight(engine);
  if (w <= 0 || h <= 0) {
    EmptySurface(window.textLayer);
    window.coverage.clear();
    return;
  }
  const std::optional<Rect> extent = std::exchange(window.textExtent, std::nullopt);
  if (window.textLayer.width != w || window.textLayer.height != h ||
      window.coverage.size() != std::size_t(w) * h) {
    window.textLayer = MakeBlankSurface(w, h);
    window.coverage.assign(std::size_t(w) * h, 0);
    return;
  }
  // Only what was written since the last clear is not zero already.
  if (!extent || !std::exchange(window.textLayerWritten, false)) return;
  const std::size_t n = std::size_t(extent->right - extent->left);
  for (int y = extent->top; y < extent->bottom; ++y) {
    std::memset(window.textLayer.RowFromTop(y) + extent->left * 3, 0, n * 3);
    std::memset(window.coverage.data() + std::size_t(h - 1 - y) * w + extent->left, 0, n);
  }
}

}  // namespace korv
