// AnimationTick: due cells of animated sprites and characters advance and are shown at once.
#pragma once

namespace korv {

struct Engine;
struct Surface;

// Called again and again by every waiting loop.
void AnimationTick(Engine& engine);

// Advances one picture's cell when it is due; true when its box needs redrawing.
bool AdvanceCell(Surface& surface, unsigned now);

}  // namespace korv
