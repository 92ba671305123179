// The layer plug-ins' life cycle: Initialize at `game`, Draw in the composition, Timer on
// animation ticks, Message for layermessage, Finalize once when the game ends.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korv {

struct Engine;
struct Surface;

// Every defined layer's Initialize with its argument, layers 0 to 31; a layer still
// initialised from before is finalised first.
void InitializeLayers(Engine& engine);
// Every initialised layer's Finalize, layers 0 to 31, once per initialisation.
void FinalizeLayers(Engine& engine);
// An initialised layer's Draw into the 24-bit target over the rectangle; layers outside 0-31
// draw nothing.
void DrawLayerPlugin(Engine& engine, int layer, Surface& target, const Rect& area);
// The layer's Timer when its interval (nonzero) has passed since the last call; true when
// it asks for the screen to be redrawn.
bool RunLayerTimer(Engine& engine, int layer, std::uint32_t now);

}  // namespace korv
