#include "audio/channels.h"

#include <string>

#include "core/engine.h"

namespace korv {

void StopAllSound(Engine&, bool) {
  // No channel plays yet.
}

void PlayVoiceShorthand(Engine& engine, VoiceShorthand kind, std::string_view name) {
  std::string file = "voice\\";
  file += name;
  file += kind == VoiceShorthand::kMp3 ? ".mp3" : ".wav";
  engine.platform.transcript.Record(kind == VoiceShorthand::kWaveOnChannel ? "dvoice" : "voice",
                                    file);
}

}  // namespace korv
