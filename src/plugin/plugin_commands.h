// The plug-in commands' table.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kPluginCommands;

}  // namespace korv
