// A pointer move over a screen of 500 area buttons (the hit test and the hover redraw of the
// button left and the one entered) against copying the entered button's rectangle.
#include <cstring>
#include <memory>

#include "bench_support.h"
#include "buttons/buttons.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/headless/headless_backend.h"

namespace korv::bench {
namespace {

constexpr const char* kHover = "buttons: pointer move over 500 area buttons, hover redraw";
// Buttons stand one pixel apart, 25 pixels across and 19 down, so the whole field takes about 625
// by 380 of the 640 by 480 screen.
constexpr int kWidth = 24, kHeight = 18;  // 25 columns × 20 rows of buttons

// The members are destroyed in reverse order: first the engine, then the backend whose platform it
// was built on, and last the folder the backend was given.
struct ButtonScreen {
  TempDir dir{"button-bench"};
  std::unique_ptr<HeadlessBackend> backend;
  std::unique_ptr<Engine> engine;
  ButtonScreen() {
    HeadlessOptions options;
    options.gameDir = dir.Path();
    backend = std::make_unique<HeadlessBackend>(options);
    engine = std::make_unique<Engine>(backend->platform());
    engine->startup.screenWidth = 640;
    engine->startup.screenHeight = 480;
    CreateScreenSurfaces(*engine);
    engine->stage.buttonPicture = MakeBlankSurface(640, 480);
    for (std::size_t i = 0; i < engine->stage.buttonPicture.pixels.size(); ++i)
      engine->stage.buttonPicture.pixels[i] = static_cast<std::uint8_t>(i * 7);
    // Fills row by row: n = 499 is column 24 of row 19, so button 500 starts at (600, 361). Its
    // source rectangle has the same coordinates in the button picture.
    for (int n = 0; n < 500; ++n) {
      Button b;
      b.id = n + 1;
      b.x = (n % 25) * (kWidth + 1);
      b.y = (n / 25) * (kHeight + 1);
      b.width = kWidth;
      b.height = kHeight;
      b.sourceX = b.x;
      b.sourceY = b.y;
      AddButton(*engine, b);
    }
  }
};

void Hover(benchmark::State& state) {
  ButtonScreen screen;
  Engine& engine = *screen.engine;
  // Built once outside the timed loop, so the figure covers looking up a button but not building
  // the grid.
  ButtonGrid grid;
  BuildButtonGrid(engine, grid);
  ButtonHit hovered;
  bool far = false;
  for (auto _ : state) {
    // Between the first button and the last.
    far = !far;
    // (5, 5) lies in the first button and (610, 370) in the last. Switching between them makes
    // each move after the first leave one button and enter another, so there is a redraw on both
    // sides.
    const ButtonHit hit = HitTest(engine, far ? 610 : 5, far ? 370 : 5, true, &grid);
    ShowHover(engine, hovered, hit, true);
    hovered = hit;
    benchmark::DoNotOptimize(engine.stage.displayFrame.pixels.data());
  }
}

void CopyRectangle(benchmark::State& state) {
  ButtonScreen screen;
  Surface& from = screen.engine->stage.buttonPicture;
  Surface& to = screen.engine->stage.displayFrame;
  for (auto _ : state) {
    // Copies 18 rows of 72 bytes, 24 pixels of three bytes. The block at (100, 100) is fixed; only
    // its size matches a button.
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(to.RowFromTop(100 + y) + 100 * 3, from.RowFromTop(100 + y) + 100 * 3,
                  std::size_t(kWidth) * 3);
    benchmark::DoNotOptimize(to.pixels.data());
  }
}

// The initializer runs before main, so both halves are registered by the time the benchmarks
// start. The target of 3 means that a hover may cost up to three such copies.
[[maybe_unused]] const bool kRegistered = [] {
  Register(
      Ours(kHover),
      [](benchmark::State& state) {
        Hover(state);
        SetTarget(state, 3);
      },
      "")
      ->Unit(benchmark::kMicrosecond);
  Register(Reference(kHover), CopyRectangle, "memcpy of the hovered button's rectangle")
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace korv::bench
