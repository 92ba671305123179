// The commands of the save slots, global data and logs: their definition-block settings.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kPersistCommands;

// The start values of the settings each definition-block pass restores.
void ResetPersistSettings(Engine& engine);
}  // namespace korv
