/*
 * Turns a text cell of at most two bytes into a coverage bitmap and keeps the results in one cache
 * held by the engine. CellCoverage looks a cell up by face, size, style and bytes; on a miss it
 * draws through the font service, adds a copy with three bytes a pixel and the inked span of each
 * row, and hands out pointers into the cache entry. TintedCoverage runs that copy through the
 * blend table for one colour and stores the result in the same entry. The pointers die when a
 * later miss empties the full cache or ClearGlyphs runs, so use a coverage before the next lookup.
 */
#include "text/glyphs.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/engine.h"
#include "graphics/blend_table.h"

namespace korv {
namespace {

// Cells larger than this are drawn at this size: the supersampling scratch stays under
// 2.5 MB whatever size a script asks for.
constexpr int kMaxCellPixels = 512;
// The cache forgets everything once it holds this much (coverage, keys and bookkeeping).
constexpr std::size_t kCacheBudgetBytes = 24u << 20;
// Charged to each entry so that many tiny cells also reach the budget.
constexpr std::size_t kEntryOverheadBytes = 96;

// One drawn cell. spans holds two numbers for each row, and tint keeps the expansion in the colour
// last asked for.
struct GlyphEntry {
  std::vector<std::uint8_t> bytes;  // coverage, then its expansion
  std::vector<std::uint16_t> spans;
  Tint tint;
};

}  // namespace

class GlyphCache {
 public:
  std::unordered_map<std::string, GlyphEntry> entries;
  // Running total of the charged costs, not a measured size; it must return to zero whenever
  // entries is cleared.
  std::size_t bytes = 0;
  std::string key;                     // reused for every lookup
  std::vector<std::uint8_t> scratch;   // 3 × width by 3 × height, grown, never shrunk
  std::vector<std::uint8_t> uncached;  // the answer without a font service
};

Glyphs::Glyphs() : cache(std::make_unique<GlyphCache>()) {}
// Defined here because unique_ptr needs the complete GlyphCache to destroy it.
Glyphs::~Glyphs() = default;

namespace {

void AppendNumber(std::string& key, int value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  key.append(bytes, sizeof bytes);
}

// Three times the cell, reduced with the 1-2-1 filter in both directions.
void DrawSupersampled(Fonts& fonts, GlyphCache& cache, const GlyphStyle& style,
                      std::string_view cell, int width, int height, std::uint8_t* out) {
  const int sw = 3 * width, sh = 3 * height;
  const std::size_t size = static_cast<std::size_t>(sw) * sh;
  if (cache.scratch.size() < size) cache.scratch.resize(size);
  std::uint8_t* s = cache.scratch.data();
  // The scratch still holds the previous cell, whose ink would otherwise show through.
  std::memset(s, 0, size);
  FontRequest request;
  request.cp936Face = style.face;
  // A vertical cell swaps its sides, and the requested width is half the em: a 24 by 24 cell asks
  // for height 72 and width 36.
  request.height = style.vertical ? 3 * width : 3 * height;
  request.width = style.vertical ? 3 * height / 2 : 3 * width / 2;
  request.bold = style.bold;
  request.vertical = style.vertical;
  fonts.DrawCell(request, cell, s, sw, sh, sw, 0, 0);
  // The second pass sits one scratch pixel to the right, a third of a pixel in the finished cell.
  if (style.bold) fonts.DrawCell(request, cell, s, sw, sh, sw, 1, 0);
  for (int j = 0; j < height; ++j) {
    const std::uint8_t* r0 = s + static_cast<std::size_t>(3 * j) * sw;
    const std::uint8_t* r1 = r0 + sw;
    const std::uint8_t* r2 = r1 + sw;
    std::uint8_t* o = out + static_cast<std::size_t>(j) * width;
    for (int i = 0; i < width; ++i) {
      const int x = 3 * i;
      // The nine weights add up to 16, so the shift by 4 keeps the result within a byte: nine
      // pixels of 255 give 255, a lone centre pixel of 255 gives 1020 >> 4 = 63.
      const int sum = r0[x] + 2 * r0[x + 1] + r0[x + 2] + 2 * (r1[x] + 2 * r1[x + 1] + r1[x + 2]) +
                      r2[x] + 2 * r2[x + 1] + r2[x + 2];
      o[i] = static_cast<std::uint8_t>(sum >> 4);
    }
  }
}

// The cell's own size, once, without anti-aliasing.
void DrawPlain(Fonts& fonts, const GlyphStyle& style, std::string_view cell, int width, int height,
               std::uint8_t* out) {
  // Draws straight into the caller's buffer, which CellCoverage has zeroed.
  FontRequest request;
  request.cp936Face = style.face;
  request.height = style.vertical ? width : height;
  request.width = style.vertical ? height / 2 : width / 2;
  request.bold = style.bold;
  request.vertical = style.vertical;
  request.antialias = false;
  fonts.DrawCell(request, cell, out, width, height, width, 0, 0);
}

}  // namespace

GlyphCoverage CellCoverage(Engine& engine, const GlyphStyle& style, std::string_view cell) {
  GlyphCache& cache = *engine.glyphs.cache;
  const int width = std::clamp(style.width, 0, kMaxCellPixels);
  const int height = std::clamp(style.height, 0, kMaxCellPixels);
  const std::size_t size = static_cast<std::size_t>(width) * height;
  // A cell is at most two bytes, and ends at the text's end.
  cell = cell.substr(0, std::min<std::size_t>(cell.size(), 2));
  if (std::size_t end = cell.find('\0'); end != std::string_view::npos) cell = cell.substr(0, end);

  Fonts* fonts = engine.platform.fonts;
  if (fonts == nullptr || size == 0) {
    // At least one byte, so the pointer is valid even for an empty cell. This buffer is
    // overwritten by the next such answer.
    cache.uncached.assign(std::max<std::size_t>(size, 1), 0);
    return {width, height, cache.uncached.data()};
  }

  std::string& key = cache.key;
  key.assign(style.face);
  // The zero byte ends the face name, the one part of varying length before the cell, so that it
  // cannot run into the sizes. The sizes are the clamped ones: widths 600 and 512 share an entry.
  key += '\0';
  AppendNumber(key, width);
  AppendNumber(key, height);
  key += static_cast<char>((style.bold ? 1 : 0) | (style.vertical ? 2 : 0) |
                           (style.supersampled ? 4 : 0));
  key.append(cell);
  const auto found = [&](GlyphEntry& entry) {
    return GlyphCoverage{
        width,      height, entry.bytes.data(), entry.bytes.data() + size, entry.spans.data(),
        &entry.tint};
  };
  if (auto it = cache.entries.find(key); it != cache.entries.end()) return found(it->second);

  const std::size_t cost = size + std::size_t(ExpandedRowBytes(width)) * height +
                           4 * std::size_t(height) + key.size() + kEntryOverheadBytes;
  // Everything goes at once, which frees the memory behind every cached coverage handed out so
  // far. Tints add to the total without a check of their own, so this is also where their growth
  // is caught.
  if (cache.bytes + cost > kCacheBudgetBytes) {
    cache.entries.clear();
    cache.bytes = 0;
  }
  // The coverage, then its three-byte expansion for the row blends of the text.
  std::vector<std::uint8_t> coverage(size + std::size_t(ExpandedRowBytes(width)) * height, 0);
  if (style.supersampled)
    DrawSupersampled(*fonts, cache, style, cell, width, height, coverage.data());
  else
    DrawPlain(*fonts, style, cell, width, height, coverage.data());
  std::vector<std::uint16_t> spans(2 * std::size_t(height), 0);
  for (int j = 0; j < height; ++j) {
    const std::uint8_t* c = coverage.data() + std::size_t(j) * width;
    // Each expanded row keeps three zero bytes ahead of its first pixel.
    std::uint8_t* e = coverage.data() + size + std::size_t(j) * ExpandedRowBytes(width) + 3;
    for (int i = 0; i < width; ++i) e[3 * i] = e[3 * i + 1] = e[3 * i + 2] = c[i];
    int first = 0, end = width;
    while (first < width && c[first] == 0) ++first;
    while (end > first && c[end - 1] == 0) --end;
    // The span runs from the first inked pixel to one past the last: 0 0 9 7 0 0 gives 2 and 4. A
    // blank row would end as width and width, and is stored as 0 and 0.
    spans[2 * j] = std::uint16_t(first == width ? 0 : first);
    spans[2 * j + 1] = std::uint16_t(first == width ? 0 : end);
  }
  cache.bytes += cost;
  auto [it, inserted] =
      cache.entries.emplace(key, GlyphEntry{std::move(coverage), std::move(spans), {}});
  return found(it->second);
}

const std::uint8_t* TintedCoverage(Engine& engine, const GlyphCoverage& glyph,
                                   const std::array<int, 3>& rgb) {
  if (glyph.tint == nullptr || glyph.expanded == nullptr) return nullptr;
  Tint& tint = *glyph.tint;
  const std::int32_t colour = (rgb[0] & 255) << 16 | (rgb[1] & 255) << 8 | (rgb[2] & 255);
  if (tint.colour == colour) return tint.bytes.data();
  const std::size_t rowBytes = std::size_t(ExpandedRowBytes(glyph.width));
  // Charged once for each entry, since another colour reuses the same bytes. Recolouring therefore
  // also changes what an earlier returned pointer shows.
  if (tint.bytes.empty()) engine.glyphs.cache->bytes += rowBytes * glyph.height;
  tint.bytes.resize(rowBytes * glyph.height);
  const auto& blue = kBlendTable.entries[rgb[2] & 255];
  const auto& green = kBlendTable.entries[rgb[1] & 255];
  const auto& red = kBlendTable.entries[rgb[0] & 255];
  // The steps of three run on across row ends, so ExpandedRowBytes must be a multiple of three for
  // the channels to stay in line.
  for (std::size_t k = 0; k < tint.bytes.size(); k += 3) {
    const std::uint8_t c = glyph.expanded[k];
    tint.bytes[k] = blue[c], tint.bytes[k + 1] = green[c], tint.bytes[k + 2] = red[c];
  }
  tint.colour = colour;
  return tint.bytes.data();
}

void ClearGlyphs(Engine& engine) {
  GlyphCache& cache = *engine.glyphs.cache;
  cache.entries.clear();
  cache.bytes = 0;
  // The scratch keeps its size and loses only its contents.
  std::fill(cache.scratch.begin(), cache.scratch.end(), 0);
}

}  // namespace korv
