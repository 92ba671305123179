// Definition-block settings of the sound channels.
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/setting_args.h"
#include "core/setting_commands.h"

namespace korv {
namespace {

// A volume 0 … 100 as an attenuation (100 − volume).
int ReadAttenuation(Engine& engine) {
  const std::int32_t volume = EvalNumber(engine);
  if (volume < 0 || volume > 100)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kVolumeOutOfRange);
  return 100 - volume;
}

}  // namespace

// The channels apply the stored attenuations when they are built; voices, effects on
// channels 1 to 49, and music.
void cmd_defvoicevol(Engine& engine) {
  engine.sound.settings.voiceAttenuation = ReadAttenuation(engine);
}

void cmd_defsevol(Engine& engine) {
  engine.sound.settings.effectAttenuation = ReadAttenuation(engine);
}

void cmd_defbgmvol(Engine& engine) {
  engine.sound.settings.musicAttenuation = ReadAttenuation(engine);
}

void cmd_defmp3vol(Engine& engine) { cmd_defbgmvol(engine); }

void cmd_delbgmvol(Engine& engine) { engine.host.settings.noMusicVolume = true; }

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

}  // namespace korv
