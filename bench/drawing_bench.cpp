// drawsp3 of a 200×300 alpha sprite rotated and scaled against BlitSpriteTransformed of the
// same picture; a 20×4 text sprite (strsp's renderer) against the message window drawing the
// same cells.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics/stage.h"
#include "platform/headless/headless_backend.h"
#include "text/message_window.h"
#include "text/text_pictures.h"

namespace korv::bench {
namespace {

constexpr const char* kMapped = "drawing: drawsp3 of a 200x300 alpha sprite, 30 deg, 120%";
constexpr const char* kBlock = "text: strsp of a 20x4 text block, warm glyph cache";

// The surface is twice as wide as the sprite: colours in the left 200 columns, the alpha mask in
// the right 200. The first loop fills both halves with scattered values, then the second
// overwrites the right one.
Surface AlphaPicture() {
  Surface s = MakeBlankSurface(400, 300);
  for (std::size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  s.transparency = TransparencyMode::kAlpha;
  // The mask value is x * y modulo 256, the same in all three bytes: (20, 10) gives 200 and (16,
  // 16) wraps to 0. The sprite therefore mixes clear, partly clear and nearly solid pixels.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) std::memset(s.RowFromTop(y) + (200 + x) * 3, (x * y) & 255, 3);
  return s;
}

void Mapped(benchmark::State& state, bool ours) {
  Surface sprite = AlphaPicture();
  Surface target = MakeBlankSurface(800, 600);
  sprite.alpha = 200;
  const double angle = 30 * 3.141592653589793 / 180;
  // The drawsp3 side takes a matrix instead of a scale and an angle. 1200 is 120 percent in
  // thousandths, so a is 1039 after truncation and b about 600; (a, b, -b, a) turns and scales in
  // one step, to match the 120, 120 and 30 given to the reference.
  const int a = int(1200 * std::cos(angle)), b = int(1200 * std::sin(angle));
  for (auto _ : state) {
    if (ours)
      DrawLinearMapped(sprite, target, 400, 300, 200, a, b, -b, a);
    else
      BlitSpriteTransformed(sprite, target, 400, 300, 120, 120, 30);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}

// Both halves of the text pair start from this same engine setup. As with the members' order here,
// the engine goes before the backend it was built on.
struct TextEngine {
  TempDir dir{"drawing-bench"};
  std::unique_ptr<HeadlessBackend> backend;
  std::unique_ptr<Engine> engine;
  TextEngine() {
    HeadlessOptions options;
    options.gameDir = dir.Path();
    backend = std::make_unique<HeadlessBackend>(options);
    engine = std::make_unique<Engine>(backend->platform());
    engine->startup.screenWidth = 640;
    engine->startup.screenHeight = 480;
    CreateScreenSurfaces(*engine);
    RestorePassSettings(*engine);
    engine->text.fontSetting = "WenQuanYi Micro Hei Mono";
    ResetMessageWindow(*engine);
    MessageWindow& w = engine->text;
    // Set after ResetMessageWindow, so that the reset cannot replace them. Twenty by four cells
    // hold the 80 characters of BlockText exactly.
    w.charsPerLine = 20;
    w.lines = 4;
    w.speed = 0;
  }
};

// Eighty distinct common characters, four lines of twenty.
std::string BlockText() {
  std::string text;
  for (int n = 0; n < 80; ++n) {
    // A lead byte covers 94 characters, and 80 fit under the first: the lead stays 0xB0 while the
    // second byte runs from 0xA1 to 0xF0. The text is 160 bytes long.
    text += static_cast<char>(0xB0 + n / 94);
    text += static_cast<char>(0xA1 + n % 94);
  }
  return text;
}

void Block(benchmark::State& state) {
  TextEngine t;
  const std::string text = BlockText();
  Surface picture;
  // Rendered once before timing, so that the loop measures drawing with the glyphs already cached.
  RenderTextBlock(*t.engine, text, picture, {0xFFFFFF});
  for (auto _ : state) {
    RenderTextBlock(*t.engine, text, picture, {0xFFFFFF});
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}

void WindowCells(benchmark::State& state) {
  TextEngine t;
  Engine& engine = *t.engine;
  engine.text.lines = 5;  // the last cell's wrap may not overflow the page
  const std::string text = BlockText();
  // Puts the cursor back to the first cell and empties the current log entry. Without this, later
  // rounds would write further down the page and the log would keep growing.
  auto draw = [&] {
    engine.text.column = engine.text.line = 0;
    engine.log.current.clear();
    DisplayText(engine, text);
  };
  // An untimed first round, matching the one in Block, so that neither side pays for new glyphs in
  // its loop.
  draw();
  for (auto _ : state) {
    draw();
    benchmark::DoNotOptimize(engine.stage.displayFrame.pixels.data());
  }
}

// The targets are upper bounds on ours / reference: 1.2 lets drawsp3 take a fifth longer than the
// blit, 1.5 lets the text sprite take half as long again as the window. The empty label for ours
// leaves that note to the counters.
[[maybe_unused]] const bool kRegistered = [] {
  Register(
      Ours(kMapped),
      [](benchmark::State& state) {
        Mapped(state, true);
        SetTarget(state, 1.2);
      },
      "")
      ->Unit(benchmark::kMicrosecond);
  Register(
      Reference(kMapped), [](benchmark::State& state) { Mapped(state, false); },
      "BlitSpriteTransformed of the same picture")
      ->Unit(benchmark::kMicrosecond);
  Register(
      Ours(kBlock),
      [](benchmark::State& state) {
        Block(state);
        SetTarget(state, 1.5);
      },
      "")
      ->Unit(benchmark::kMicrosecond);
  Register(Reference(kBlock), WindowCells, "the message window drawing the same 80 cells")
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace korv::bench
