// The timed transitions. Each step records the clock when it starts, draws, pumps one
// window event and sleeps whatever remains of its budget, so a slow machine shows fewer
// steps, never a longer transition.
#include "graphics/effect_transitions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "graphics/effect_steps.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "script/error.h"
#include "script/messages.h"

namespace korv {

// RunTransition relies on this check, because its chain of comparisons would send 0 to Comb.
bool IsEffectKind(std::int32_t kind) {
  return (kind >= 1 && kind <= 18) || kind == 90 || kind == 99;
}

void PumpFor(Engine& engine, std::int64_t ms) {
  if (ms <= 0) return;
  Clock& clock = engine.platform.clock;
  const std::uint32_t start = clock.NowMs();
  for (;;) {
    engine.platform.window.PumpOneMessage(PumpSleep::kNone);
    // Unsigned subtraction gives the right time even when the clock wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    const std::int64_t left = ms - static_cast<std::uint32_t>(clock.NowMs() - start);
    if (left <= 0) return;
    // Short naps keep window events flowing; a remaining 12 ms is slept as 5, 5 and 2 if pumping
    // takes no time.
    clock.SleepMs(static_cast<int>(std::min<std::int64_t>(left, 5)));
  }
}

// One event is pumped even when the budget is 0. A step that overran simply does not sleep, and
// the excess is not charged to the next step.
void FinishStep(Engine& engine, std::uint32_t start, std::int64_t budget) {
  engine.platform.window.PumpOneMessage(PumpSleep::kNone);
  const std::int64_t spent = static_cast<std::uint32_t>(engine.platform.clock.NowMs() - start);
  if (budget - spent > 0) engine.platform.clock.SleepMs(static_cast<int>(budget - spent));
}

namespace {

// What the transition families share for one RunTransition call. It holds references and is built
// on that function's stack, so it must not be kept.
struct Context {
  Engine& engine;
  Stage& stage;
  Window& window;
  Clock& clock;
  int w, h;
  // The duration in milliseconds, held in 64 bits so that products such as d * w cannot overflow.
  std::int64_t d;
  Rect r;
  std::uint32_t Now() { return clock.NowMs(); }
  std::uint32_t Elapsed(std::uint32_t start) { return clock.NowMs() - start; }
};

// 2 … 5: 1-pixel blinds in 16-pixel bands.
void Blinds(Context& c, int kind) {
  // Kinds 2 and 3 uncover columns, 4 and 5 rows; the odd kinds run through each band backwards.
  // Phase 3 of kind 2 shows columns 3, 19, 35 and so on from the left edge. Only the window
  // changes here, and RunEffect's closing copy brings the DisplayFrame up to date.
  const bool columns = kind <= 3, forward = kind == 2 || kind == 4;
  for (int phase = 0; phase < 16; ++phase) {
    const std::uint32_t start = c.Now();
    const int k = forward ? phase : 15 - phase;
    if (columns) {
      for (int x = c.r.left + k; x < c.r.right; x += 16)
        PresentFrame(c.engine, c.stage.workFrame, Rect{x, c.r.top, x + 1, c.r.bottom});
    } else {
      for (int y = c.r.top + k; y < c.r.bottom; y += 16)
        PresentFrame(c.engine, c.stage.workFrame, Rect{c.r.left, y, c.r.right, y + 1});
    }
    FinishStep(c.engine, start, c.d / 16);
  }
}

// 6 … 9: a comb of 24 lines 23 apart sweeping across.
void Comb(Context& c, int kind) {
  const bool columns = kind <= 7, forward = kind == 6 || kind == 8;
  // The sweep must run past the edge until the last tooth, 529 lines behind the first, has
  // crossed. At width 640 that needs 1168 and the limit is 1169; at height 480 it needs 1008 and
  // the limit is 1009.
  const std::int64_t limit =
      columns ? std::int64_t{c.w} * 1170 / 640 - 1 : std::int64_t{c.h} * 1010 / 480 - 1;
  const std::int64_t budget = columns ? c.d * c.w / 30720 : c.d * c.h / 20160;
  const int low = columns ? c.r.left : c.r.top, high = columns ? c.r.right - 1 : c.r.bottom - 1;
  const auto step = [&](std::int64_t p) {
    const std::uint32_t start = c.Now();
    for (int j = 0; j < 24; ++j) {
      const std::int64_t line = p - 23 * j;
      if (line < low || line > high) continue;
      const int v = static_cast<int>(line);
      PresentFrame(
          c.engine, c.stage.workFrame,
          columns ? Rect{v, c.r.top, v + 1, c.r.bottom} : Rect{c.r.left, v, c.r.right, v + 1});
    }
    FinishStep(c.engine, start, budget);
  };
  if (forward) {
    for (std::int64_t p = 0; p <= limit; p += 24) step(p);
  } else {
    for (std::int64_t p = limit; p >= 0; p -= 24) step(p);
  }
}

// 10: cross-fade through the scratch, half the bytes per step.
void CrossFade(Context& c) {
  // Each step writes only the bytes of one parity, so the scratch must start as the old picture;
  // the other half shows what an earlier step left.
  CopyRect(c.stage.displayFrame, c.stage.scratch, c.r);
  int a = 1, parity = 0;
  for (;;) {
    const std::uint32_t start = c.Now();
    CrossFadeStep(c.stage.displayFrame, c.stage.workFrame, c.stage.scratch, c.r, a, parity);
    PresentFrame(c.engine, c.stage.scratch, c.r);
    c.window.PumpOneMessage(PumpSleep::kNone);
    if (a == 255) return;
    const std::int64_t e = c.Elapsed(start);
    // The fade advances by measured time. With d = 1000, a step of 10 ms adds 2, while one of 2 ms
    // adds 0, so it sleeps 1 ms and adds 1. A duration of 0 jumps straight to 255.
    std::int64_t advance = c.d > 0 ? e * 256 / c.d : 255;
    if (advance == 0) {
      if (c.d / 256 - e > 0) c.clock.SleepMs(static_cast<int>(c.d / 256 - e));
      advance = 1;
    }
    a = static_cast<int>(std::min<std::int64_t>(255, a + advance));
    parity ^= 1;
  }
}

// 11 … 14: the window's picture pushed aside by strips of the new one (whole screen).
void Scroll(Context& c, int kind) {
  Surface& view = c.stage.scratch;  // what the window shows during the scroll
  CopyRect(c.stage.displayFrame, view, Rect{0, 0, c.w, c.h});
  const Surface& work = c.stage.workFrame;
  const bool horizontal = kind <= 12;
  const int strip = horizontal ? 8 : 6;
  // A 640 × 480 screen takes 80 steps in either direction, and both budgets then come to d / 80.
  const int steps = (horizontal ? c.w : c.h) / strip;
  const std::int64_t budget = horizontal ? c.d * c.w / 51200 : c.d * c.h / 38400;
  const std::size_t rowBytes = std::size_t(c.w) * 3;
  for (int i = 0; i < steps; ++i) {
    const std::uint32_t start = c.Now();
    if (horizontal) {
      // Kind 11 pushes the picture right and feeds in the new one from its right edge, so the
      // strips end up in order; kind 12 mirrors this. Kinds 13 and 14 do the same downward and
      // upward.
      const int from = kind == 11 ? c.w - strip * (i + 1) : strip * i;
      const int to = kind == 11 ? 0 : c.w - strip;
      for (int y = 0; y < c.h; ++y) {
        std::uint8_t* row = view.RowFromTop(y);
        if (kind == 11)
          std::memmove(row + strip * 3, row, rowBytes - strip * 3);
        else
          std::memmove(row, row + strip * 3, rowBytes - strip * 3);
        std::memcpy(row + to * 3, work.RowFromTop(y) + from * 3, std::size_t(strip) * 3);
      }
    } else {
      const int from = kind == 13 ? c.h - strip * (i + 1) : strip * i;
      if (kind == 13) {
        // Runs from the bottom up so that each row is read before it is overwritten; the upward
        // scroll needs the opposite order.
        for (int y = c.h - 1; y >= strip; --y)
          std::memcpy(view.RowFromTop(y), view.RowFromTop(y - strip), rowBytes);
        for (int k = 0; k < strip; ++k)
          std::memcpy(view.RowFromTop(k), work.RowFromTop(from + k), rowBytes);
      } else {
        for (int y = 0; y + strip < c.h; ++y)
          std::memcpy(view.RowFromTop(y), view.RowFromTop(y + strip), rowBytes);
        for (int k = 0; k < strip; ++k)
          std::memcpy(view.RowFromTop(c.h - strip + k), work.RowFromTop(from + k), rowBytes);
      }
    }
    PresentFrame(c.engine, view, Rect{0, 0, c.w, c.h});
    FinishStep(c.engine, start, budget);
  }
}

// The mask picture of kinds 15 and 18, tiled over the scratch; a missing one stops the script.
void LoadMask(Context& c, int kind, const std::optional<std::string>& image) {
  Surface mask;
  if (!image || image->empty() || !LoadTaggedImage(c.engine, mask, *image) ||
      mask.VisibleCellWidth() <= 0)
    ReportScriptError(c.engine, Msg::kCaptionError, Format(Msg::kEffectMaskMissing, kind));
  // Zero is the earliest mask value, so a pixel that no tile covered would change at the first
  // threshold.
  std::fill(c.stage.scratch.pixels.begin(), c.stage.scratch.pixels.end(), 0);
  TileMask(mask, c.stage.scratch);
}

// Advances a mask threshold by the step's elapsed time over `unit`, at least 1.
int NextThreshold(Context& c, int t, std::uint32_t start, std::int64_t unit) {
  const std::int64_t e = c.Elapsed(start);
  std::int64_t advance = e / std::max<std::int64_t>(1, unit);
  if (advance == 0) {
    if (unit - e > 0) c.clock.SleepMs(static_cast<int>(unit - e));
    advance = 1;
  }
  return static_cast<int>(std::min<std::int64_t>(t + advance, 1 << 20));
}

void HardMask(Context& c, const std::optional<std::string>& image) {
  LoadMask(c, 15, image);
  // HardMaskStep marks finished pixels with 255 in the scratch, so they are copied once. Mask
  // values of 255, and any skipped when t jumps past the end, get their new colour from
  // RunEffect's closing copy.
  for (int t = 1; t < 255;) {
    const std::uint32_t start = c.Now();
    HardMaskStep(c.stage.workFrame, c.stage.displayFrame, c.stage.scratch, c.r, t);
    PresentFrame(c.engine, c.stage.displayFrame, c.r);
    c.window.PumpOneMessage(PumpSleep::kNone);
    t = NextThreshold(c, t, start, c.d / 256);
  }
}

void SoftMask(Context& c, const std::optional<std::string>& image) {
  LoadMask(c, 18, image);
  SpreadMaskValue(c.stage.scratch);
  // The DisplayFrame is overwritten at each step, so blending needs an untouched copy of the old
  // picture.
  Surface old = c.stage.displayFrame;
  for (int t = 1;;) {
    const std::uint32_t start = c.Now();
    SoftMaskStep(c.stage.workFrame, old, c.stage.displayFrame, c.stage.scratch, c.r, t);
    PresentFrame(c.engine, c.stage.displayFrame, c.r);
    c.window.PumpOneMessage(PumpSleep::kNone);
    const int next = NextThreshold(c, t, start, c.d / 512);
    // A pixel is done once t exceeds its mask value by 255, so the latest one, 255, finishes at t
    // = 510. That is why the run is twice as long as the hard mask's.
    if (next > 511) return;
    t = next;
  }
}

void Mosaic(Context& c, int kind) {
  const bool small = c.w < 640;
  const std::int64_t budget = small ? c.d / 5 : c.d / 10;
  std::vector<int> sizes = {5, 10, 20, 40, 80};
  if (!small) sizes.push_back(160);
  if (kind == 17) std::reverse(sizes.begin(), sizes.end());
  // Kind 16 coarsens the old picture within the DisplayFrame, so its source has to be saved first.
  // Kind 17 reads the WorkFrame and goes from the largest blocks to the smallest.
  if (kind == 16) CopyRect(c.stage.displayFrame, c.stage.scratch, Rect{0, 0, c.w, c.h});
  const Surface& from = kind == 16 ? c.stage.scratch : c.stage.workFrame;
  for (int size : sizes) {
    const std::uint32_t start = c.Now();
    MosaicStep(from, c.stage.displayFrame, size);
    PresentFrame(c.engine, c.stage.displayFrame, Rect{0, 0, c.w, c.h});
    FinishStep(c.engine, start, budget);
  }
}

// Shows the unchanged picture for ten rounds of d / 10. Each round handles at most h events, and
// anything that altered the DisplayFrame meanwhile is undone from the scratch after presenting.
void Hold(Context& c) {
  const Rect whole{0, 0, c.w, c.h};
  CopyRect(c.stage.displayFrame, c.stage.scratch, whole);
  for (int i = 0; i < 10; ++i) {
    const std::uint32_t start = c.Now();
    for (int row = 0; row < c.h && c.window.PumpOneMessage(PumpSleep::kNone); ++row) {
    }
    PresentFrame(c.engine, c.stage.displayFrame, whole);
    CopyRect(c.stage.displayFrame, c.stage.scratch, whole);
    const std::int64_t left = c.d / 10 - c.Elapsed(start);
    if (left > 0) c.clock.SleepMs(static_cast<int>(left));
  }
}

}  // namespace

void RunTransition(Engine& engine, std::int32_t kind, std::int32_t duration,
                   const std::optional<std::string>& image, const Rect& rect) {
  Stage& stage = engine.stage;
  Context c{engine,
            stage,
            engine.platform.window,
            engine.platform.clock,
            stage.displayFrame.width,
            stage.displayFrame.height,
            duration,
            rect};
  // The order of the tests matters: each upper bound relies on the lower kinds having been taken
  // above it.
  if (kind >= 2 && kind <= 5)
    Blinds(c, kind);
  else if (kind <= 9)
    Comb(c, kind);
  else if (kind == 10)
    CrossFade(c);
  else if (kind <= 14)
    Scroll(c, kind);
  else if (kind == 15)
    HardMask(c, image);
  else if (kind == 16 || kind == 17)
    Mosaic(c, kind);
  else if (kind == 18)
    SoftMask(c, image);
  else if (kind == 90)
    Hold(c);
}

}  // namespace korv
