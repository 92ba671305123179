// BlendGlyph against its rule written as a plain pixel loop: the frame, the text layer and the
// coverage map, for every shadow, at the frame's edges and for narrow and wide cells.
#include "text/cell_drawing.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/codepage.h"
#include "support/script_fixture.h"
#include "text/glyphs.h"

namespace korv {
namespace {

const auto& T = kBlendTable.entries;

// The rule: an offset shadow darkens by the coverage first; then each pixel is darkened by its
// left neighbour's coverage (default shadow) and blended, or, for ruby, blended and its right
// neighbour quartered under strong coverage. The layer takes [colour][c], the map c.
void Reference(Surface& frame, Surface& layer, std::vector<std::uint8_t>& map,
               const GlyphCoverage& g, const GlyphPlacement& at) {
  const int w = frame.width, h = frame.height;
  const auto cover = [&](int i, int j) { return g.bytes[std::size_t(j) * g.width + i]; };
  if (at.shadow == GlyphShadow::kOffset)
    for (int j = 0; j < g.height; ++j)
      for (int i = 0; i < g.width; ++i) {
        const int x = at.x + at.dx + i, y = at.y + at.dy + j;
        if (x < 0 || y < 0 || x >= w || y >= h || cover(i, j) == 0) continue;
        std::uint8_t* p = frame.RowFromTop(y) + 3 * x;
        for (int b = 0; b < 3; ++b) p[b] = T[255 - cover(i, j)][p[b]];
      }
  const int i0 = std::max(0, -at.x), i1 = std::min(g.width, w - at.x);
  const int colour[3] = {at.rgb[2] & 255, at.rgb[1] & 255, at.rgb[0] & 255};
  for (int j = 0; j < g.height; ++j) {
    const int y = at.y + j;
    if (y < 0 || y >= h) continue;
    for (int i = i0; i < i1 + 1; ++i) {
      const int x = at.x + i;
      if (x >= w) break;
      const int v = i < i1 ? cover(i, j) : 0;
      const int left = at.shadow == GlyphShadow::kRight && i > i0 ? cover(i - 1, j) : 0;
      if (i == i1 && at.shadow != GlyphShadow::kRight) break;
      std::uint8_t* p = frame.RowFromTop(y) + 3 * x;
      for (int b = 0; b < 3; ++b) {
        if (at.shadow == GlyphShadow::kRuby)
          p[b] = std::uint8_t(T[255 - v][p[b]] + T[colour[b]][v]);
        else
          p[b] = std::uint8_t(T[T[p[b]][255 - left]][255 - v] + T[colour[b]][v]);
      }
      if (at.shadow == GlyphShadow::kRuby && v > 64 && x + 1 < w && i < i1)
        for (int b = 3; b < 6; ++b) p[b] = std::uint8_t(p[b] >> 2);
      if (at.record && i < i1) {
        std::uint8_t* l = layer.RowFromTop(y) + 3 * x;
        for (int b = 0; b < 3; ++b) l[b] = T[colour[b]][v];
        map[std::size_t(h - 1 - y) * w + x] = std::uint8_t(v);
      }
    }
  }
}

struct Case {
  const char* name;
  int width, height;
  bool bold;
  GlyphShadow shadow;
  int x, y;  // from the frame's top-left, or, when negative, its bottom-right
  bool record;
};

class CellDrawingTest : public ::testing::Test {
 protected:
  Engine& engine() { return fixture.engine(); }
  test::ScriptFixture fixture;
};

TEST_F(CellDrawingTest, BlendGlyphFollowsThePixelRule) {
  const int w = 120, h = 90;
  engine().stage.displayFrame = MakeBlankSurface(w, h);
  ASSERT_EQ(ScreenWidth(engine()), w);
  const Case cases[] = {
      {"wide, shadow", 26, 26, true, GlyphShadow::kRight, 10, 5, true},
      {"wide, no shadow", 26, 26, false, GlyphShadow::kNone, 30, 40, true},
      {"wide, offset shadow", 26, 26, true, GlyphShadow::kOffset, 50, 20, true},
      {"wide, ruby", 26, 26, false, GlyphShadow::kRuby, 3, 3, true},
      {"not recorded", 26, 26, true, GlyphShadow::kRight, 70, 50, false},
      {"touching the right edge", 26, 26, true, GlyphShadow::kRight, -26, 10, true},
      {"cut by the right edge", 26, 26, true, GlyphShadow::kRight, -13, 10, true},
      {"cut by the left edge", 26, 26, true, GlyphShadow::kRight, -1000 - 9, 10, true},
      {"cut at top and bottom", 24, 30, true, GlyphShadow::kRight, 40, -1000 - 7, true},
      {"narrow (under 16 bytes)", 4, 6, false, GlyphShadow::kRight, 60, 60, true},
      {"six wide", 6, 8, true, GlyphShadow::kRight, 62, 70, true},
      {"ten wide", 10, 12, true, GlyphShadow::kNone, 80, 70, true},
      {"large", 60, 60, true, GlyphShadow::kRight, 20, 20, true},
  };
  const std::string cells[] = {Utf8ToCp936("汉"), Utf8ToCp936("字"), "Ag", Utf8ToCp936("。")};
  std::mt19937 random(7);
  // The layer and map written as each glyph is drawn, and held until a reader flushes them.
  for (const std::size_t mostHeld : {std::size_t{0}, std::size_t{1} << 20})
    for (const Case& c : cases) {
      for (const std::string& cell : cells) {
        SCOPED_TRACE(std::string(c.name) + " " + cell + (mostHeld ? " held" : " written"));
        engine().text.mostHeldCoverage = mostHeld;
        engine().waits.skipMode = mostHeld != 0;  // only skip mode holds them
        GlyphStyle style;
        style.face = "WenQuanYi Micro Hei Mono";
        style.width = c.width, style.height = c.height, style.bold = c.bold;
        Surface frame = MakeBlankSurface(w, h);
        for (std::uint8_t& b : frame.pixels) b = std::uint8_t(random());
        ClearTextLayer(engine());
        Surface layer = engine().text.textLayer;
        std::vector<std::uint8_t> map = engine().text.coverage;
        Surface expected = frame;
        GlyphPlacement at;
        at.x = c.x <= -1000 ? c.x + 1000 : c.x < 0 ? w + c.x : c.x;
        at.y = c.y <= -1000 ? c.y + 1000 : c.y < 0 ? h + c.y : c.y;
        at.rgb = {int(random() % 256), int(random() % 256), int(random() % 256)};
        at.shadow = c.shadow;
        at.dx = 2, at.dy = 3;
        at.record = c.record;
        const GlyphCoverage g = CellCoverage(engine(), style, cell);
        Reference(expected, layer, map, g, at);
        BlendGlyph(engine(), frame, g, at);
        EXPECT_EQ(frame.pixels, expected.pixels);
        FlushTextLayer(engine().text);
        EXPECT_EQ(engine().text.textLayer.pixels, layer.pixels);
        EXPECT_EQ(engine().text.coverage, map);
        // A second colour over the same cell: the tinted rows follow the colour.
        at.rgb = {int(random() % 256), int(random() % 256), int(random() % 256)};
        Reference(expected, layer, map, g, at);
        BlendGlyph(engine(), frame, CellCoverage(engine(), style, cell), at);
        EXPECT_EQ(frame.pixels, expected.pixels);
        FlushTextLayer(engine().text);
        EXPECT_EQ(engine().text.textLayer.pixels, layer.pixels);
        EXPECT_EQ(engine().text.coverage, map);
      }
    }
}

}  // namespace
}  // namespace korv
