// TimedWait, the skip key, and the skip and automatic modes.
#include <string>

#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/surface.h"
#include "text/page_log.h"
#include "text/wait_cursor.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {

void TimedWait(Engine& engine, std::int32_t ms, bool cutShort) {
  engine.platform.transcript.Record("wait", "timed " + std::to_string(ms));
  TimedWaitQuiet(engine, ms, cutShort);
}

// Each pass pumps, ticks the animation and only then looks at the clock, so even a wait of 0 ms
// handles input and ticks once, unless something ends it sooner.
void TimedWaitQuiet(Engine& engine, std::int32_t ms, bool cutShort) {
  Waits& waits = engine.waits;
  Window& window = engine.platform.window;
  Clock& clock = engine.platform.clock;
  // A click or character that was queued before the wait must not cut it short.
  window.DiscardPendingEvents(EventType::kLeftUp);
  window.DiscardPendingEvents(EventType::kCharacter);
  // A negative time is over at once rather than some fifty days later.
  const std::uint32_t end = clock.NowMs() + static_cast<std::uint32_t>(ms > 0 ? ms : 0);
  bool enterWasDown = false;
  for (;;) {
    if (WaitMustEnd(engine)) return;
    if (window.PumpOneMessage(PumpSleep::kTwoMs)) {
      // The click stays set for a trap to see.
      if (cutShort && engine.host.lastEvent == static_cast<int>(EventType::kLeftUp)) return;
      if (cutShort && SkipKeyHeld(engine)) return;
      // Enter ends the wait when it is let go: the key must have been seen down in an earlier
      // pass, so merely finding it up does nothing.
      if (enterWasDown && !window.IsKeyDown(key::kReturn)) return;
    }
    if (window.IsKeyDown(key::kReturn)) enterWasDown = true;
    if (waits.skipMode && cutShort) return;
    AnimationTick(engine);
    if (TimeReached(clock.NowMs(), end)) return;
  }
}

bool SkipKeyHeld(Engine& engine) {
  Window& window = engine.platform.window;
  if (!window.IsKeyDown(key::kControl)) return false;
  // With ctrlAltSkip set, Ctrl alone does not count.
  return !engine.text.settings.ctrlAltSkip || window.IsKeyDown(key::kAlt);
}

void WaitForKeyRelease(Engine& engine, int keyCode) {
  Window& window = engine.platform.window;
  while (window.IsKeyDown(keyCode)) window.PumpOneMessage(PumpSleep::kFiveMs);
}

void MovePointer(Engine& engine, int x, int y) {
  Window& window = engine.platform.window;
  window.WarpPointer(x, y);
  engine.host.mouseX = x;
  engine.host.mouseY = y;
  window.PostEvent(WindowEvent{.type = EventType::kMouseMove, .x = x, .y = y});
}

void SetSkipMode(Engine& engine, bool on) {
  if (engine.waits.skipMode == on) return;
  engine.waits.skipMode = on;
  engine.platform.transcript.Record("skip", on ? "on" : "off");
}

void SetAutoMode(Engine& engine, bool on) {
  if (engine.waits.autoMode == on) return;
  engine.waits.autoMode = on;
  engine.platform.transcript.Record("auto", on ? "on" : "off");
}

void RequestSkipMode(Engine& engine) {
  const std::vector<std::uint8_t>& flags = engine.persist.readFlags;
  // With no flags recorded at all, nothing is refused.
  if (engine.waits.readOnlySkip && !flags.empty()) {
    // One bit per script position, lowest bit first: position 19 is bit 3 of byte 2. A position
    // beyond the table counts as unread, and the unsigned cast sends a negative cursor the same
    // way.
    const auto at = static_cast<std::uint32_t>(engine.script.cursor);
    if (at / 8 >= flags.size() || !(flags[at / 8] & (1u << (at % 8)))) return;
  }
  SetSkipMode(engine, true);
}

void RequestAutoMode(Engine& engine) {
  // Either flag is enough; the request is dropped, without an error, only when both are off.
  if (!engine.waits.autoModeAllowed && !engine.text.settings.keepAutoModeMenu) return;
  SetAutoMode(engine, true);
}

void ResetWaits(Engine& engine) {
  Waits& waits = engine.waits;
  // The setters write to the transcript only when a mode was really on, so a reset from the
  // default state leaves no record.
  SetSkipMode(engine, false);
  SetAutoMode(engine, false);
  waits.cursorKind = 0;
  waits.waitInterrupted = false;
  waits.inSystemAction = false;
  EmptySurface(waits.cursorBackground);
  LoadDefaultWaitCursors(engine);
}

}  // namespace korv
