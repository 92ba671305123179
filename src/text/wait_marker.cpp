// WaitAtMarker: the click and page waits of the text, and the `click` wait without cursor.
#include <cstdint>

#include "audio/channels.h"
#include "audio/mixer.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "persist/global_data.h"
#include "text/lookback.h"
#include "text/speech.h"
#include "text/wait_cursor.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

// A wait longer than this writes the global data once, so a crash loses little.
constexpr std::uint32_t kSaveAfterMs = 1000;

// Whether the music channel still plays what the mv shorthand started.
bool VoiceMusicPlaying(Engine& engine) {
  Channels& sound = engine.sound;
  if (sound.musicLoop) return false;
  if (sound.musicRoute == MusicRoute::kLibrary) {
    const OggPlayerLibrary& player = sound.libraries.player;
    return player.isPlaying != nullptr && player.isPlaying(kMusicLibraryChannel) != 0;
  }
  if (sound.musicRoute != MusicRoute::kMedia) return false;
  AudioLock lock(sound.mixer.Device());
  return sound.mixer.Voice(Mixer::kMusicVoice).running;
}

void PlayWaitSound(Engine& engine, int kind) {
  if (engine.waits.skipMode) return;
  const TextSettings& settings = engine.text.settings;
  const std::string& name = kind == 2 ? settings.pageVoice : settings.clickVoice;
  if (!name.empty()) PlaySystemSound(engine, name, false);
}

}  // namespace

bool VoiceStillPlaying(Engine& engine) {
  if (engine.sound.musicIsVoice) return VoiceMusicPlaying(engine);
  return IsWavePlaying(engine) || IsChannelPlaying(engine, 0);
}

bool AutoModeEndReached(Engine& engine, std::uint32_t start) {
  const Waits& waits = engine.waits;
  const std::int64_t time = waits.autoModeTime >= 0
                                ? std::int64_t{waits.autoModeTime}
                                : -std::int64_t{waits.autoModeTime} * engine.text.lastLineCells;
  const std::uint32_t elapsed = engine.platform.clock.NowMs() - start;
  const bool due = std::int64_t{elapsed} >= time;
  if (engine.sound.musicIsVoice) {
    if (VoiceMusicPlaying(engine)) return false;
    StopMusic(engine);
    return due;
  }
  if (IsWavePlaying(engine)) return false;
  if (!due) return false;
  return !IsChannelPlaying(engine, 0);
}

bool WaitAtMarker(Engine& engine) {
  Waits& waits = engine.waits;
  Window& window = engine.platform.window;
  Clock& clock = engine.platform.clock;
  const int kind = waits.cursorKind;
  waits.cursorKind = 0;  // the cursor is on screen only inside the wait

  waits.waitInterrupted = false;
  // A click given before the wait does not count.
  window.PumpOneMessage(PumpSleep::kNone);
  window.DiscardPendingEvents(EventType::kLeftUp);
  window.DiscardPendingEvents(EventType::kCharacter);
  waits.leftClick = waits.rightClick = false;

  if (!waits.autoClick && (SkipKeyHeld(engine) || waits.skipMode)) return false;

  Surface* cursor = WaitCursorOf(engine, kind);
  if (cursor != nullptr) SaveCursorBackground(engine, *cursor);
  const std::uint32_t start = clock.NowMs();
  if (WaitMustEnd(engine)) return true;

  engine.platform.transcript.Record("wait", kind == 2 ? "page" : "click");
  Speak(engine, TakeUnsaidPage(engine));
  // On the window before the player's turn begins, so a headless frame shows it too.
  if (cursor != nullptr) ShowWaitCursor(engine, *cursor);
  PlayerWaitScope playerWait(engine, !waits.autoMode && !waits.autoClick);
  bool saved = false;
  for (;;) {
    const std::uint32_t elapsed = clock.NowMs() - start;
    if (!saved && elapsed > kSaveAfterMs) {
      saved = true;
      SavePersistentData(engine);
    }
    if (waits.autoMode && AutoModeEndReached(engine, start)) break;
    if (waits.autoClick && elapsed >= static_cast<std::uint32_t>(waits.autoClickTime)) break;

    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    playerWait.Set(!waits.autoMode && !waits.autoClick);
    if (!waits.autoClick) {
      if (waits.leftClick) {
        waits.leftClick = false;
        break;
      }
      if (SkipKeyHeld(engine) || waits.skipMode) break;
    }
    if (kind != 0) {
      if (!waits.autoClick && (waits.rightClick || window.IsKeyDown(key::kEscape))) {
        WaitForKeyRelease(engine, key::kEscape);
        waits.rightClick = false;
        const bool jumps = waits.rightClickRunsRgosub;
        if (jumps && cursor != nullptr) {
          RestoreCursorBackground(engine);
          cursor = nullptr;
        }
        RunRightClickAction(engine);
        if (jumps || waits.resetAfterWait || waits.loadDone) return true;
      }
      // Only the wheel event itself opens the lookback, not every pass after it.
      if (handled && engine.host.lastEvent == static_cast<int>(EventType::kWheel) &&
          engine.host.lastEventValue > 0)
        Lookback(engine);
    }
    AnimationTick(engine);
    if (cursor != nullptr) AnimateWaitCursor(engine, *cursor);
    if (WaitMustEnd(engine)) return true;
  }
  PlayWaitSound(engine, kind);
  if (cursor != nullptr) RestoreCursorBackground(engine);
  return false;
}

}  // namespace korv
