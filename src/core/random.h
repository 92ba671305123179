// The script's pseudo-random numbers, 0 … 32767, from the engine's generator (seeded from
// the clock at each pass).
#pragma once

#include "core/engine.h"

namespace korv {

inline int NextRandom(Engine& engine) { return static_cast<int>(engine.random() >> 17); }

}  // namespace korv
