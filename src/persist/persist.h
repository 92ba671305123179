// Persistent state the interpreter touches: read flags and the save point.
#pragma once

#include <cstdint>
#include <vector>

#include "core/settings.h"

namespace korv {

struct Engine;

struct Persist {
  std::vector<std::uint8_t> readFlags;  // one bit per script byte; empty when not kept
  bool savePointOn = true;
  PersistSettings settings;
};

// Takes the snapshot of the game state at the first cell of a page.
void TakeSnapshot(Engine& engine);

}  // namespace korv
