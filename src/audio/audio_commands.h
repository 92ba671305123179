// The sound commands' table.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kAudioCommands;

// Voice and effect volume; defvoicevol and defsevol are the same commands.
void cmd_voicevol(Engine& engine);
void cmd_sevol(Engine& engine);

}  // namespace korv
