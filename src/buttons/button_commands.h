// The button commands (the table is in commands.cpp).
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kButtonCommands;

}  // namespace korv
