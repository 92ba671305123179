// What the stage needs of other subsystems that are not built yet (message window, drawing
// overlays, layer plug-ins). Each is one call here, so the stage code stays as it will be.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korv {

struct Engine;
struct Surface;

// The message window drawn into the WorkFrame over the rectangle (nothing yet).
void DrawMessageWindowOnStage(Engine& engine, const Rect& rect);
bool MessageWindowShown(const Engine& engine);
// Takes the message window away before the stage changes (nothing yet).
void HideMessageWindowForStage(Engine& engine);
// The message window's erase mode (2: ld, cl and tal leave the window shown).
int MessageWindowEraseMode(const Engine& engine);

// The bar and number overlays drawn into the WorkFrame (nothing yet).
void DrawStageOverlays(Engine& engine, const Rect& rect);

// A layer plug-in's Draw into the WorkFrame (right and bottom exclusive), and its Timer
// when due; true when the layer asks for a redraw. Nothing is bound yet.
void DrawLayer(Engine& engine, int layer, Surface& target, const Rect& rect);
bool TickLayer(Engine& engine, int layer, std::uint32_t now);

// Skip mode on, or the skip key held (Ctrl; Ctrl with Alt under ctrlalt).
bool SkipActive(Engine& engine);

}  // namespace korv
