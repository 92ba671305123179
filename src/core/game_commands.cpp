// Ending, resetting and restarting the game: end, reset, definereset, game.
#include "audio/channels.h"
#include "core/core_commands.h"
#include "core/engine.h"
#include "core/startup.h"
#include "menus/menu_bar.h"
#include "plugin_api/layers.h"

namespace korv {

// The layer plug-ins are finalised with the rest of the shut-down, however the run ends.
void cmd_end(Engine&) { throw RunStop{RunStop::Reason::kEnd}; }

void cmd_reset(Engine& engine) { EngineReset(engine); }

void cmd_definereset(Engine& engine) {
  StopAllSound(engine, true);
  // The layers are initialised again at the next `game`.
  FinalizeLayers(engine);
  engine.startup.restartRequested = true;
}

void cmd_game(Engine& engine) {
  engine.startup.gameStarted = true;
  StartMenuBarAtGame(engine);
  InitializeLayers(engine);
}

}  // namespace korv
