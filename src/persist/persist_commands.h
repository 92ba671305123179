// The commands of the save slots, global data and logs: their definition-block settings.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kPersistCommands;

}  // namespace korv
