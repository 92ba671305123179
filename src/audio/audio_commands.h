// The sound commands' table.
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kAudioCommands;

// Voice and effect volume; defvoicevol and defsevol are the same commands.
void cmd_voicevol(Engine& engine);
void cmd_sevol(Engine& engine);

// Definition-block settings
void cmd_defvoicevol(Engine&);
void cmd_defsevol(Engine&);
void cmd_defbgmvol(Engine&);
void cmd_defmp3vol(Engine&);
void cmd_dsound(Engine&);
void cmd_nodv(Engine&);
void cmd_mode_wave_demo(Engine&);
void cmd_soundpressplgin(Engine&);

// The start values of the settings each definition-block pass restores.
void ResetSoundSettings(Engine& engine);
}  // namespace korv
