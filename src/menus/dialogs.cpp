// The dialogs of the menu: text speed, automatic speed, volumes, the CD drive, the debug
// form of VERSION; and the save/load dialog of systemcall.
#include "menus/dialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/channels.h"
#include "core/engine.h"
#include "script/messages.h"
#include "script/variables.h"

namespace korv {
namespace {

constexpr int kAutoSpeedDefaultMaximum = 10000;  // ms, without automode_time2
constexpr int kNarrowVolumeDialogUnits = 140;    // without the music slider

// Puts two limits in rising order, so 10000 and 0 become 0 and 10000. std::clamp needs this, as
// its result is undefined when the low end is above the high one.
std::pair<int, int> Ordered(int a, int b) { return a <= b ? std::pair{a, b} : std::pair{b, a}; }

// Puts one space between the values and none before the first: 80, 100 and 50 become "80 100 50".
std::string JoinValues(const std::vector<int>& values) {
  std::string joined;
  for (int value : values) joined += (joined.empty() ? "" : " ") + std::to_string(value);
  return joined;
}

// One horizontal slider between a fast and a slow end; the value at closing.
int AskSpeed(Engine& engine, Msg caption, int minimum, int maximum, int value,
             const std::function<void(int)>& apply) {
  Dialogs::SliderRequest request;
  request.caption = Text(caption);
  const auto [low, high] = Ordered(minimum, maximum);
  // A starting value outside the limits is pulled to the nearer end, so the slider never starts
  // off its scale.
  request.sliders.push_back({"", low, high, std::clamp(value, low, high)});
  request.lowLabel = Text(Msg::kFasterEnd);
  request.highLabel = Text(Msg::kSlowerEnd);
  engine.platform.transcript.Record("dialog", request.caption);
  // The callback hands each moved value on while the dialog is open; the slider's index is dropped
  // because there is only one.
  const std::vector<int> values =
      engine.platform.dialogs.AskSliders(request, [&](int, int moved) { apply(moved); });
  // When the platform returns no values, the clamped starting value is the answer, not the value
  // the caller passed.
  const int chosen = values.empty() ? request.sliders[0].value : values[0];
  engine.platform.transcript.Record("answered", std::to_string(chosen));
  return chosen;
}

// Sets the running speed and both stored copies together, so they agree afterwards. Slot 0 is
// written whatever speedChoice says.
void SetTextSpeed(Engine& engine, int speed) {
  engine.text.speed = speed;
  engine.text.settings.speeds[0] = speed;
  engine.text.settings.dialogSpeed = speed;
}

// The volume sliders show loudness (100 − attenuation), voice, effects, music.
void ApplyVolume(Engine& engine, int slider, int loudness) {
  // Loudness 80 is stored as attenuation 20. The clamp keeps the result within 0 to 100.
  const int attenuation = 100 - std::clamp(loudness, 0, 100);
  Channels& sound = engine.sound;
  // The slider number is the position in the list ShowVolumeDialog builds, so the two orders must
  // change together.
  switch (slider) {
    case 0:
      sound.settings.voiceAttenuation = attenuation;
      ApplyVoiceAttenuation(engine);
      break;
    case 1:
      sound.settings.effectAttenuation = attenuation;
      ApplyEffectAttenuation(engine);
      break;
    default:
      // ShowVolumeDialog calls this for the music slider even when it is disabled; the level then
      // stays as it is.
      if (engine.host.settings.noMusicVolume) break;
      SetMusicAttenuation(engine, attenuation);  // as bgmvol sets it
      sound.savedMusicAttenuation = attenuation;
      break;
  }
}

}  // namespace

// A negative running speed is not a speed to show: with -1 and speedChoice 1, the slider starts at
// speeds[1].
void ShowTextSpeedDialog(Engine& engine) {
  const HostSettings& host = engine.host.settings;
  const TextSettings& text = engine.text.settings;
  // The player's menu speed stands for the current one while the script leaves it to them.
  const int current = engine.text.speed >= 0 ? engine.text.speed : text.speeds[text.speedChoice];
  // Each move takes effect at once, so the player can judge the speed before closing the dialog.
  const int chosen = AskSpeed(engine, Msg::kCaptionTextSpeed, host.textSpeedMin, host.textSpeedMax,
                              current, [&](int speed) { SetTextSpeed(engine, speed); });
  // Sets the speed even if the slider was never moved, so closing the dialog turns a menu speed
  // into an explicit one.
  SetTextSpeed(engine, chosen);
}

// Moves have no effect here; the time is stored once, at closing. Without a range set by the
// script, a time of 12000 becomes 10000 even when the slider is left alone.
void ShowAutoSpeedDialog(Engine& engine) {
  Waits& waits = engine.waits;
  const AutoModeRange& range = waits.autoModeRange;
  const int minimum = range.set ? range.minimum : 0;
  const int maximum = range.set ? range.maximum : kAutoSpeedDefaultMaximum;
  waits.autoModeTime =
      AskSpeed(engine, Msg::kCaptionAutoSpeed, minimum, maximum, waits.autoModeTime, [](int) {});
}

void ShowVolumeDialog(Engine& engine) {
  const SoundSettings& levels = engine.sound.settings;
  const bool music = !engine.host.settings.noMusicVolume;
  Dialogs::SliderRequest request;
  request.caption = Text(Msg::kCaptionVolume);
  request.vertical = true;
  // Stored attenuation is turned back into loudness, so 20 shows as 80. The last field of the
  // music slider disables it when the host settings forbid music volume.
  request.sliders = {{Text(Msg::kVoiceSlider), 0, 100, 100 - levels.voiceAttenuation},
                     {Text(Msg::kEffectSlider), 0, 100, 100 - levels.effectAttenuation},
                     {Text(Msg::kMusicSlider), 0, 100, 100 - levels.musicAttenuation, music}};
  if (!music) request.widthUnits = kNarrowVolumeDialogUnits;
  engine.platform.transcript.Record("dialog", request.caption);
  std::vector<int> values = engine.platform.dialogs.AskSliders(
      request, [&](int slider, int loudness) { ApplyVolume(engine, slider, loudness); });
  // Makes the list as long as the sliders, so that each index below is valid in both; an added
  // entry is 0.
  values.resize(request.sliders.size());
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    // A disabled slider counts with its starting value, whatever the platform returned, so the
    // transcript records the level still in force.
    if (!request.sliders[i].enabled) values[i] = request.sliders[i].value;
    ApplyVolume(engine, i, values[i]);
  }
  engine.platform.transcript.Record("answered", JoinValues(values));
}

// The drive is remembered (and kept in envdata); the tracks themselves are files of the game.
void ShowCdDriveDialog(Engine& engine) {
  Channels& sound = engine.sound;
  Dialogs& dialogs = engine.platform.dialogs;
  Dialogs::ListRequest request;
  request.caption = Text(Msg::kCaptionCdDrive);
  request.items.push_back(Text(Msg::kCdDefaultDrive));
  // The devices follow the default item, so place 0 means the default drive and real devices start
  // at 1.
  for (std::string& device : dialogs.CdDevices()) request.items.push_back(std::move(device));
  // Stays on the default when the remembered drive is not among the devices found now.
  request.selected = 0;
  for (int i = 1; i < static_cast<int>(request.items.size()); ++i)
    if (request.items[i] == sound.cdDrive) request.selected = i;
  request.okLabel = Text(Msg::kOkButton);
  request.closeLabel = Text(Msg::kLeaveButton);
  engine.platform.transcript.Record("dialog", request.caption);
  const int chosen = dialogs.AskFromList(request);
  // An index outside the list counts as closing: the drive is kept and a playing track is not
  // interrupted.
  if (chosen < 0 || chosen >= static_cast<int>(request.items.size())) {
    engine.platform.transcript.Record("closed");
    return;
  }
  engine.platform.transcript.Record("answered", request.items[chosen]);
  // The default item's label is display text, so it is not stored as a drive name.
  sound.cdDrive = chosen == 0 ? std::string() : request.items[chosen];
  // Track and loop are copied before StopCd, so the restart does not depend on what stopping
  // leaves in them. A negative track means there is nothing to restart.
  const int track = sound.cdTrack;
  const bool loop = sound.cdLoop;
  StopCd(engine);
  if (track >= 0) PlayCdTrack(engine, track, loop);
}

// Closing either prompt gives no text, which is parsed as an empty one; that has no digits and is
// refused, so the function returns with the variables unchanged.
void SetVariableFromDialogs(Engine& engine) {
  InputRequest request;
  request.number = true;
  request.closable = true;
  request.prompt = Text(Msg::kDebugVariablePrompt);
  const auto variable = ParseInputNumber(AskInput(engine, request).value_or(""));
  // The parser accepts negative numbers, so both ends are checked before the number is used as an
  // index.
  if (!variable || *variable < 0 || *variable >= kVariableCount) return;
  request.prompt = Text(Msg::kDebugValuePrompt);
  const auto value = ParseInputNumber(AskInput(engine, request).value_or(""));
  if (!value) return;
  engine.vars.num[*variable] = *value;
  // The value was written straight into the array, so the variables' limits are applied
  // afterwards.
  ApplyLimits(engine.vars);
}

// The flag chooses only the wording. The result of the dialog is ignored, and closing is recorded
// whichever button was used.
void ShowSaveLoadDialog(Engine& engine, bool saving) {
  Dialogs::ListRequest request;
  request.caption = Text(saving ? Msg::kCaptionSaveDialog : Msg::kCaptionLoadDialog);
  request.okLabel = Text(saving ? Msg::kSaveButton : Msg::kLoadButton);
  request.closeLabel = Text(Msg::kLeaveButton);
  engine.platform.transcript.Record("dialog", request.caption);
  engine.platform.dialogs.AskFromList(request);
  engine.platform.transcript.Record("closed");
}

}  // namespace korv
