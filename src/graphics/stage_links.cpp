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

bool SkipActive(Engine& engine) { return engine.waits.skipMode || SkipKeyHeld(engine); }

}  // namespace korv
