// The save-slot commands (the table is in commands.cpp).
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kSavesCommands;

// Screenshots
void cmd_getscreenshot(Engine&);
void cmd_savescreenshot(Engine&);
void cmd_savescreenshot2(Engine&);
void cmd_deletescreenshot(Engine&);

}  // namespace korv
