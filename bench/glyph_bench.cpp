// Glyph coverage of a full page (23 × 16 distinct Chinese characters, 26 × 26 cells) with a
// cold cache, against FreeType alone loading and rendering the same glyphs at the triple size
// the cells are drawn at. The warm page (every cell cached) is printed beside them.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "platform/codepage.h"
#include "platform/headless/headless_backend.h"
#include "text/glyphs.h"

namespace korv::bench {
namespace {

constexpr int kCells = 23 * 16, kCellSize = 26;
constexpr const char* kFace = "WenQuanYi Micro Hei Mono";

// Distinct common characters: the first rows of the code page's level-1 block.
std::vector<std::string> PageCells() {
  std::vector<std::string> cells;
  for (int n = 0; n < kCells; ++n)
    cells.push_back({static_cast<char>(0xB0 + n / 94), static_cast<char>(0xA1 + n % 94)});
  return cells;
}

void Page(benchmark::State& state, bool bold, bool cold) {
  HeadlessOptions options;
  TempDir dir("glyph-bench");
  options.gameDir = dir.Path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  const std::vector<std::string> cells = PageCells();
  GlyphStyle style;
  style.face = kFace;
  style.width = style.height = kCellSize;
  style.bold = bold;
  for (const std::string& cell : cells) CellCoverage(*engine, style, cell);  // faces found
  for (auto _ : state) {
    if (cold) ClearGlyphs(*engine);
    for (const std::string& cell : cells) {
      GlyphCoverage coverage = CellCoverage(*engine, style, cell);
      benchmark::DoNotOptimize(coverage.bytes);
    }
  }
}

void BM_GlyphPageCold(benchmark::State& state) { Page(state, false, true); }
void BM_GlyphPageBoldCold(benchmark::State& state) { Page(state, true, true); }
void BM_GlyphPageWarm(benchmark::State& state) { Page(state, false, false); }

// FreeType by itself: the same face found the same way, the same glyphs at 3 × 26 pixels,
// unhinted outlines as the engine loads them, rendered and dropped.
void BM_GlyphPageFreetype(benchmark::State& state) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFace));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  int index = 0;
  if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    state.SkipWithError("no face");
    return;
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FT_Library library;
  FT_Face face;
  FT_Init_FreeType(&library);
  FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face);
  FT_Set_Pixel_Sizes(face, 3 * kCellSize, 3 * kCellSize);
  std::vector<FT_ULong> codes;
  for (const std::string& cell : PageCells()) {
    const std::string utf8 = Cp936ToUtf8(cell);  // three bytes each
    codes.push_back(((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F));
  }
  for (auto _ : state) {
    for (FT_ULong code : codes) {
      FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
}

BENCHMARK(BM_GlyphPageCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlyphPageBoldCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlyphPageWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlyphPageFreetype)->Unit(benchmark::kMillisecond)->UseRealTime();

Comparison Pair(std::string title, std::string korv, std::string korvLabel, double target) {
  return Comparison{std::move(title),
                    std::move(korv),
                    "BM_GlyphPageFreetype",
                    std::move(korvLabel),
                    "reference FreeType load + render at 78 px",
                    target,
                    0,
                    {}};
}

const bool registered =
    (AddComparison(Pair("glyphs: cold page of 23x16 distinct characters, 26x26 cells",
                        "BM_GlyphPageCold", "korv CellCoverage", 1.5)),
     AddComparison(Pair("glyphs: the same page in bold (drawn twice, emboldened)",
                        "BM_GlyphPageBoldCold", "korv CellCoverage, bold", 1.5)),
     AddNote("glyphs: cold page of 23x16 distinct characters, 26x26 cells",
             "aim: under 1.5x; BM_GlyphPageWarm is the same page with every cell cached"),
     true);

}  // namespace
}  // namespace korv::bench
