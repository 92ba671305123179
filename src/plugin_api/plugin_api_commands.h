// The commands that call into plug-ins.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kPluginApiCommands;

}  // namespace korv
