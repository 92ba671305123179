#include "text/waits.h"

#include "core/engine.h"

namespace korv {

// The waits do not wait yet.
bool WaitAtMarker(Engine&) { return false; }
void TimedWait(Engine&, std::int32_t, bool) {}

bool SkipKeyHeld(Engine& engine) {
  Window& window = engine.platform.window;
  if (!window.IsKeyDown(key::kControl)) return false;
  return !engine.text.settings.ctrlAltSkip || window.IsKeyDown(key::kAlt);
}

}  // namespace korv
