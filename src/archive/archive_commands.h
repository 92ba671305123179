// The archive settings of the definition block.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kArchiveCommands;

void cmd_kpa(Engine&);
void cmd_kp2(Engine&);
void cmd_kp3(Engine&);
void cmd_kpadir(Engine&);
void cmd_addkpadir(Engine&);
void cmd_arc(Engine&);

}  // namespace korv
