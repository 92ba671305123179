// Definition-block settings of the sound channels.
#include <string>

#include "audio/audio_commands.h"
#include "audio/channels.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/setting_args.h"

namespace korv {

// Applied at once: the voice and effect settings are the volume commands themselves (effects
// on channels 1 to 49); music keeps the level it had saved.
void cmd_defvoicevol(Engine& engine) { cmd_voicevol(engine); }

void cmd_defsevol(Engine& engine) { cmd_sevol(engine); }

void cmd_defbgmvol(Engine& engine) {
  const int attenuation = ReadAttenuation(engine);
  engine.sound.settings.musicAttenuation = attenuation;
  SetMusicAttenuation(engine, attenuation);
}

void cmd_defmp3vol(Engine& engine) { cmd_defbgmvol(engine); }

// The sound device is opened at start-up already.
void cmd_dsound(Engine&) {}

void cmd_nodv(Engine& engine) { engine.sound.settings.noMissingEffectError = true; }

void cmd_mode_wave_demo(Engine& engine) { engine.sound.settings.waveDemo = true; }

void cmd_soundpressplgin(Engine& engine) {
  std::string spec = LowerCase(EvalString(engine));
  auto& plugins = engine.sound.settings.soundPressPlugins;
  if (plugins.size() >= static_cast<std::size_t>(kSettingListCapacity))
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManySoundPressPlugins);
  plugins.push_back(std::move(spec));
}

void ResetSoundSettings(Engine& engine) { engine.sound.settings.soundPressPlugins.clear(); }

}  // namespace korv
