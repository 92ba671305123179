// The snapshot of the game state that save slots are written from.
#pragma once

namespace korv {

struct Engine;

// Takes the snapshot of the game state at the first cell of a page.
void TakeSnapshot(Engine& engine);

}  // namespace korv
