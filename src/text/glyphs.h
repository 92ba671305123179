// Glyph coverage of one text cell: the face drawn at three times the cell size and reduced
// with the 1-2-1 filter, cached so that a page costs blending after its first appearance.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct Engine;

struct GlyphStyle {
  std::string face;  // code page 936 (or 932) bytes, without the vertical "@"
  int width = 0;     // output cell in pixels (fontWidth × fontHeight of the message window)
  int height = 0;
  bool bold = false;
  bool vertical = false;
  // false: drawn once at the cell's own size without anti-aliasing (text style 1)
  bool supersampled = true;
};

// width × height coverage bytes, rows top-down, 0..255. The size is the style's, except that
// each side is clamped to 0..512 pixels.
struct GlyphCoverage {
  int width = 0;
  int height = 0;
  const std::uint8_t* bytes = nullptr;
  // The same rows for blending three channels at once: per row a clear pixel, each pixel's
  // coverage three times, a clear pixel (ExpandedRowBytes each). May be absent.
  const std::uint8_t* expanded = nullptr;
  // Per row the first covered pixel and one past the last (equal for a clear row), two
  // values a row. Present with `expanded`.
  const std::uint16_t* spans = nullptr;
  struct Tint* tint = nullptr;  // the cached entry's tinted rows (TintedCoverage)
};

// [colour][c] per byte for one colour, in the layout of `expanded`.
struct Tint {
  std::int32_t colour = -1;
  std::vector<std::uint8_t> bytes;
};

inline int ExpandedRowBytes(int width) { return 3 * (width + 2); }

// The coverage of the cell's two bytes (a double-byte character or two single-byte ones; a
// lone byte is drawn alone). Valid until the next call. Without a font service: all zero.
GlyphCoverage CellCoverage(Engine& engine, const GlyphStyle& style, std::string_view cell);

// The glyph's coverage times the colour (red, green, blue) in each channel, blue first, laid
// out as `expanded`: what a glyph adds to the pixels it covers. Kept with the cached glyph for
// the last colour asked; null for a glyph without `expanded`.
const std::uint8_t* TintedCoverage(Engine& engine, const GlyphCoverage& glyph,
                                   const std::array<int, 3>& rgb);

// Empties the cache (the engine reset clears the scratch with it).
void ClearGlyphs(Engine& engine);

}  // namespace korv
