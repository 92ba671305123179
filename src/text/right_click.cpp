// The right-click action of the click and page waits (a right click or Escape), and the
// window hidden until a click.
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/stage.h"
#include "text/message_window.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

// Marks the whole screen before composing, so the effect covers everything the window hid or hides
// again, and drops the marks once the effect has run.
void ComposeWithWindowEffect(Engine& engine) {
  AddDirtyScreen(engine);
  ComposeFrame(engine);
  RunWindowEffect(engine, WholeScreen(engine));
  ClearDirty(engine);
}

bool Ended(const Engine& engine) {
  return WaitMustEnd(engine) || engine.startup.quitRequested || engine.host.quitting;
}

}  // namespace

void RunRightClickAction(Engine& engine) {
  if (engine.waits.systemAction != nullptr) engine.waits.systemAction(engine, -1);
}

void EraseWindowUntilClick(Engine& engine) {
  Window& window = engine.platform.window;
  Waits& waits = engine.waits;
  MessageWindow& w = engine.text;
  // Kept so that a window that was not being drawn before the call is not drawn after it.
  const bool drawn = w.drawInComposition;
  w.drawInComposition = false;
  SetChipsVisible(engine, false);
  ComposeWithWindowEffect(engine);
  window.DiscardPendingEvents(EventType::kLeftDown);
  window.DiscardPendingEvents(EventType::kLeftUp);
  // Clicks made before the window went away must not end the wait at once.
  waits.leftClick = waits.rightClick = false;
  {
    PlayerWaitScope wait(engine);
    for (;;) {
      if (Ended(engine)) break;
      const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
      // The keys are tested only after a handled message; otherwise the loop goes on to the
      // animation tick.
      if (handled && (waits.leftClick || waits.rightClick || window.IsKeyDown(key::kSpace) ||
                      window.IsKeyDown(key::kEscape)))
        break;
      AnimationTick(engine);
    }
  }
  // A key still held down would otherwise be seen again by the wait that called this one.
  WaitForKeyRelease(engine, key::kSpace);
  WaitForKeyRelease(engine, key::kEscape);
  waits.leftClick = waits.rightClick = false;
  window.DiscardPendingEvents(EventType::kLeftUp);
  w.drawInComposition = drawn;
  SetChipsVisible(engine, true);
  ComposeWithWindowEffect(engine);
}

}  // namespace korv
