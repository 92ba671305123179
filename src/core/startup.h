// The run: initialisation, the restart loop of definereset, the game loop, EngineReset and
// the orderly end.
#pragma once

#include <functional>

namespace korv {

struct Engine;
struct Platform;

// Puts the settings restored by each pass back to their start values; called after the
// script is loaded (the standing-character positions follow its screen size).
void RestorePassSettings(Engine& engine);

// Puts the run-time state back to a new game and jumps to the label "start".
void EngineReset(Engine& engine);

// Runs a whole game over the platform until it ends; returns the exit status (0 after `end`,
// a closed window or exhausted input, 1 after a script error, 3 after a timeout). atEnd sees
// the engine just before it is released.
int RunGame(Platform& platform, const std::function<void(const Engine&)>& atEnd = {});

}  // namespace korv
