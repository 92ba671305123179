/*
 * Passes the stage's calls about the message window and skipping on to the code and state that
 * answer them. The overlay and layer drawing calls do nothing, and TickLayer's false means no
 * redraw is wanted.
 */
#include "graphics/stage_links.h"

#include "core/engine.h"

namespace korv {

void DrawMessageWindowOnStage(Engine& engine, const Rect& rect) { DrawMessageWindow(engine, rect); }

bool MessageWindowShown(const Engine& engine) { return engine.text.drawInComposition; }

void HideMessageWindowForStage(Engine& engine) { HideMessageWindow(engine); }

int MessageWindowEraseMode(const Engine& engine) { return engine.text.settings.eraseMode; }

void DrawStageOverlays(Engine&, const Rect&) {}

void DrawLayer(Engine&, int, Surface&, const Rect&) {}

bool TickLayer(Engine&, int, std::uint32_t) { return false; }

bool SkipActive(Engine& engine) { return engine.waits.skipMode || SkipKeyHeld(engine); }

}  // namespace korv
