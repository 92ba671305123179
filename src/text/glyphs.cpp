#include "text/glyphs.h"

#include <vector>

#include "core/engine.h"

namespace korv {

class GlyphCache {
 public:
  std::vector<std::uint8_t> blank;
};

Glyphs::Glyphs() : cache(std::make_unique<GlyphCache>()) {}
Glyphs::~Glyphs() = default;

// No glyphs are drawn yet: every cell is blank.
GlyphCoverage CellCoverage(Engine& engine, const GlyphStyle& style, std::string_view) {
  std::vector<std::uint8_t>& blank = engine.glyphs.cache->blank;
  blank.assign(static_cast<std::size_t>(style.width) * style.height, 0);
  return {style.width, style.height, blank.data()};
}

void ClearGlyphs(Engine&) {}

}  // namespace korv
