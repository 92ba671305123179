// The sound commands' table.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kAudioCommands;

}  // namespace korv
