// Small pieces the waits share.
#pragma once

#include "core/engine.h"
#include "graphics/present.h"

namespace korv {

// Brackets a wait for the player: the platform learns when the engine starts and stops
// waiting (headless, that is where the next input line comes and a frame is written).
class PlayerWaitScope {
 public:
  explicit PlayerWaitScope(Engine& engine, bool waiting = true)
      : engine_(engine), window_(engine.platform.window) {
    Set(waiting);
  }
  ~PlayerWaitScope() { Set(false); }
  PlayerWaitScope(const PlayerWaitScope&) = delete;
  PlayerWaitScope& operator=(const PlayerWaitScope&) = delete;

  // A wait that ends by itself (automatic mode, automatic clicking) is not one for the player.
  void Set(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    if (waiting) {
      FlushHeldPresents(engine_);
      window_.BeginPlayerWait();
    } else {
      window_.EndPlayerWait();
    }
  }

 private:
  Engine& engine_;
  Window& window_;
  bool waiting_ = false;
};

// A reset, a load or a quit is pending: every wait ends at once.
inline bool WaitMustEnd(const Engine& engine) {
  const Waits& waits = engine.waits;
  return waits.resetPending || waits.resetAfterWait || waits.loadDone;
}

// TimedWait without its transcript record (the steps of a longer wait).
void TimedWaitQuiet(Engine& engine, std::int32_t ms, bool cutShort);

// Handles events every 5 ms until the key is no longer held.
void WaitForKeyRelease(Engine& engine, int keyCode);

// Moves the pointer to a point of the game screen: the real pointer where the desktop lets
// it be warped, and always the engine's own record of it, with a pointer move posted so the
// next hit test sees it.
void MovePointer(Engine& engine, int x, int y);

// now ≥ due on the wrapping millisecond clock.
inline bool TimeReached(std::uint32_t now, std::uint32_t due) { return now - due < 0x80000000u; }

}  // namespace korv
