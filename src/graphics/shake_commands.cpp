// quake, quakex, quakey and flushout: they move or zoom the DisplayFrame in the window
// without changing the stage.
#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/effect_transitions.h"
#include "graphics/graphics_commands.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "script/readers.h"

namespace korv {
namespace {

// The DisplayFrame drawn at (dx, dy) with the uncovered strips black, into the window.
void PresentShifted(Engine& engine, int dx, int dy) {
  // The scratch Surface is written in rows of the DisplayFrame's width, so both must have the same
  // size, as CreateScreenSurfaces makes them.
  Stage& stage = engine.stage;
  const Surface& display = stage.displayFrame;
  Surface& view = stage.scratch;
  const int w = display.width, h = display.height;
  // With w = 640, dx = 48 gives [48, 640) filled from source column 0, and dx = -48 gives [0, 592)
  // filled from column 48. A shift of a whole width or more leaves left == right, and every row
  // turns black.
  const int left = std::clamp(dx, 0, w), right = std::clamp(w + dx, 0, w);  // [left, right)
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = view.RowFromTop(y);
    const int sy = y - dy;
    if (sy < 0 || sy >= h || left >= right) {
      std::memset(row, 0, std::size_t(w) * 3);
      continue;
    }
    std::memset(row, 0, std::size_t(left) * 3);
    std::memcpy(row + left * 3, display.RowFromTop(sy) + (left - dx) * 3,
                std::size_t(right - left) * 3);
    std::memset(row + right * 3, 0, std::size_t(w - right) * 3);
  }
  // As this is not the DisplayFrame, PresentFrame never holds it back, and it gives the window any
  // held presents first.
  PresentFrame(engine, view, WholeScreen(engine));
}

void ShakeAxis(Engine& engine, bool horizontal) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t d = EvalNumber(engine);
  if (n <= 0 || !engine.stage.displayFrame.HasPixels()) return;
  const int count = std::min(n, 1000);  // past a few dozen cycles nothing more is seen
  // Each cycle shows sixteen positions, so d = 1600 with ten cycles leaves 10 ms for each; the
  // division drops any remainder.
  const std::int64_t budget = std::max(0, d) / (16 * std::int64_t{count});
  Clock& clock = engine.platform.clock;
  const auto show = [&](std::int64_t x) {
    const std::uint32_t start = clock.NowMs();
    PresentShifted(engine, horizontal ? int(x) : 0, horizontal ? 0 : int(x));
    FinishStep(engine, start, budget);
  };
  for (int c = 0; c < count; ++c) {
    // The amplitude is four whole steps, so the loops below meet the peaks and zero exactly. For
    // two horizontal cycles the first swings 32 in steps of 8 and the last 16 in steps of 4.
    const std::int64_t amplitude = (horizontal ? 16 : 12) * std::int64_t{count - c};
    const std::int64_t step = (horizontal ? 4 : 3) * std::int64_t{count - c};
    // A triangle wave 0 → A → 0 → −A → 0, sixteen positions a cycle.
    std::int64_t x = 0;
    for (; x < amplitude; x += step) show(x);
    for (; x > 0; x -= step) show(x);
    for (; x > -amplitude; x -= step) show(x);
    for (; x < 0; x += step) show(x);
  }
  // The last position shown is one step short of zero, so the unshifted frame has to be put back.
  RepaintWindow(engine);
}

}  // namespace

void cmd_quake(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t d = EvalNumber(engine);
  if (!engine.stage.displayFrame.HasPixels()) return;
  Clock& clock = engine.platform.clock;
  // The bound keeps three times the amplitude, plus the screen width, well inside an int.
  const int amplitude = std::clamp(n, -100000, 100000);
  for (std::int32_t i = 0; i < d / 100; ++i) {
    // The wait below compares an unsigned 32-bit difference, so it still ends on time when the
    // clock wraps round.
    const std::uint32_t start = clock.NowMs();
    // The remainder 0 to 6 becomes a factor of -3 to 3, so n = 5 gives shifts from -15 to 15 in
    // steps of 5, drawn separately for each axis.
    const int x = amplitude * int(engine.random() % 7 - 3);
    const int y = amplitude * int(engine.random() % 7 - 3);
    PresentShifted(engine, x, y);
    engine.platform.window.PumpOneMessage(PumpSleep::kNone);
    while (static_cast<std::uint32_t>(clock.NowMs() - start) < 100) clock.SleepMs(1);
  }
  RepaintWindow(engine);
}

void cmd_quakex(Engine& engine) { ShakeAxis(engine, true); }

void cmd_quakey(Engine& engine) { ShakeAxis(engine, false); }

// Zooms into the middle of the DisplayFrame while brightening it, each step blended over the ones
// before in the WorkFrame. Unlike the quakes it changes the stage: the frames and the background
// end up white.
void cmd_flushout(Engine& engine) {
  const std::int32_t d = std::max(0, EvalNumber(engine));
  Stage& stage = engine.stage;
  const int w = stage.displayFrame.width, h = stage.displayFrame.height;
  if (w <= 0 || h <= 0) return;
  Clock& clock = engine.platform.clock;
  for (int i = 4; i <= 31; ++i) {
    const std::uint32_t start = clock.NowMs();
    // The source area shrinks as i grows: with w = 640, i = 4 takes the 480 columns from 80 on,
    // and i = 31 takes 60 columns from 290 on. The brightness added rises from 32 to 248 over the
    // same steps.
    const int halfW = (3 * w / 2) / i, halfH = (3 * h / 2) / i;
    const int left = w / 2 - halfW, top = h / 2 - halfH;
    const int sourceW = std::max(1, 2 * halfW), sourceH = std::max(1, 2 * halfH);
    const int add = 8 * i;
    for (int y = 0; y < h; ++y) {
      const int sy = std::clamp(top + int(std::int64_t{y} * sourceH / h), 0, h - 1);
      const std::uint8_t* from = stage.displayFrame.RowFromTop(sy);
      std::uint8_t* to = stage.scratch.RowFromTop(y);
      for (int x = 0; x < w; ++x) {
        const int sx = std::clamp(left + int(std::int64_t{x} * sourceW / w), 0, w - 1);
        for (int c = 0; c < 3; ++c)
          to[x * 3 + c] = std::uint8_t(std::min(255, from[sx * 3 + c] + add));
      }
    }
    // The scratch Surface is blitted as a single whole cell at alpha 64, so earlier steps still
    // show through in the WorkFrame. The alpha goes back to -1 afterwards, because other code
    // shares this Surface.
    stage.scratch.transparency = TransparencyMode::kCopy;
    stage.scratch.alpha = 64;
    stage.scratch.cell = 0;
    stage.scratch.cellCount = 1;
    BlitSprite(stage.scratch, stage.workFrame, std::nullopt, 0, 0);
    stage.scratch.alpha = -1;
    PresentFrame(engine, stage.workFrame, WholeScreen(engine));
    FinishStep(engine, start, d / 27);
  }
  for (Surface* s : {&stage.displayFrame, &stage.workFrame, &stage.background})
    std::fill(s->pixels.begin(), s->pixels.end(), 255);
  PresentFrame(engine, stage.workFrame, WholeScreen(engine));
}

}  // namespace korv
