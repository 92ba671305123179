// Sound channels as far as the core calls them; the channels themselves come with audio.
#pragma once

#include <string_view>

namespace korv {

struct Engine;

struct Channels {
  int fadeOutMs = 0;       // music fade-out time
  int cdFadeOutMs = 0;     // CD fade-out time
};

// Stops every channel; withEffects also stops the sound effects.
void StopAllSound(Engine& engine, bool withEffects);

enum class VoiceShorthand { kWave, kWaveOnChannel, kMp3 };
// The voice shorthands of the dispatcher: vNAME, dvNAME and mvNAME.
void PlayVoiceShorthand(Engine& engine, VoiceShorthand kind, std::string_view name);

}  // namespace korv
