#include "graphics/stage_links.h"

#include "core/engine.h"

namespace korv {

void DrawMessageWindowOnStage(Engine&, const Rect&) {}

bool MessageWindowShown(const Engine&) { return false; }

void HideMessageWindowForStage(Engine&) {}

int MessageWindowEraseMode(const Engine&) { return 0; }

void DrawStageOverlays(Engine&, const Rect&) {}

void DrawLayer(Engine&, int, Surface&, const Rect&) {}

bool TickLayer(Engine&, int, std::uint32_t) { return false; }

bool SkipActive(Engine& engine) {
  if (engine.waits.skipMode) return true;
  Window& window = engine.platform.window;
  if (!window.IsKeyDown(key::kControl)) return false;
  return !engine.text.settings.ctrlAltSkip || window.IsKeyDown(key::kAlt);
}

}  // namespace korv
