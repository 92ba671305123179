// The two Ogg libraries a game may use: the Ogg player library ("kpogg.dll", used only when a
// game ships one) and the Ogg decoder module ("oggdec.dll", the engine's own by default).
// Both are found as shared objects through the plug-in library cache.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;

// Once per run: the player library when the game folder has one, else the decoder module.
void LoadSoundLibraries(Engine& engine);
// At window close, after every channel has stopped.
void FinalizeSoundLibraries(Engine& engine);

}  // namespace korv
