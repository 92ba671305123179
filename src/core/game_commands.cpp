// Ending, resetting and restarting the game: end, reset, definereset, game.
#include "audio/channels.h"
#include "core/core_commands.h"
#include "core/engine.h"
#include "core/startup.h"

namespace korv {

void cmd_end(Engine&) { throw RunStop{RunStop::Reason::kEnd}; }

void cmd_reset(Engine& engine) { EngineReset(engine); }

void cmd_definereset(Engine& engine) {
  StopAllSound(engine, true);
  engine.startup.restartRequested = true;
}

void cmd_game(Engine& engine) {
  // The menu bar, the default font, a custom menu and layer plug-ins join in here as the
  // host, text and plug-in subsystems arrive.
  engine.startup.gameStarted = true;
}

}  // namespace korv
