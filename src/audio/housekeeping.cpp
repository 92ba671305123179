// The polling of the main window's 30 ms timer, the audio thread (loop-music switch and
// ducking) and the end of sound at window close.
#include <algorithm>

#include "audio/channel_support.h"
#include "audio/channels.h"
#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "audio/sound_libraries.h"
#include "core/engine.h"

namespace korv {
namespace {

// Loop music: once the intro has played out, the loop part starts looping.
void SwitchLoopMusic(Engine& engine) {
  Channels& sound = engine.sound;
  if (sound.loopMusicState != 1 || !sound.buffers.initialised) return;
  const SoundSlot& intro = sound.buffers.slots[SoundBufferTable::kIntroSlot];
  if (!intro.playing || intro.loop) return;
  if (intro.exists && !TakeSoundBufferEnd(engine, SoundBufferTable::kIntroSlot)) return;
  StopSoundBuffer(engine, SoundBufferTable::kIntroSlot);
  SoundSlot& part = sound.buffers.slots[SoundBufferTable::kLoopSlot];
  MixerVoice& voice = sound.mixer.Voice(SoundBufferTable::kLoopSlot);
  voice.ended = false;
  part.loop = part.playing = true;
  if (part.exists) {
    voice.loop = true;
    voice.running = true;
  }
  sound.loopMusicState = 2;
}

// While the voice channel plays a one-shot voice the music falls towards half its saved
// loudness in steps of 2, and rises back to it afterwards.
void Duck(Engine& engine, std::uint32_t now) {
  Channels& sound = engine.sound;
  if (sound.duckingMode == 0 || sound.moviePlaying || engine.host.quitting || sound.fading) return;
  const int a = sound.settings.musicAttenuation;
  const int saved = sound.savedMusicAttenuation;
  const bool due = static_cast<std::int32_t>(now - 8 - sound.lastDuckMs) > 0;
  const bool voice = IsSoundBufferPlaying(engine, SoundBufferTable::kVoiceSlot);
  if (voice && (100 - saved) / 2 < 100 - a && due) {
    int next = a + 2;
    if (100 - next < (100 - saved) / 4) next = 100 - (100 - saved) / 2;
    SetMusicAttenuation(engine, next);
    sound.lastDuckMs = now;
  } else if (!voice && a != saved && due) {
    SetMusicAttenuation(engine, std::max(a - 2, saved));
    sound.lastDuckMs = now;
  }
}

}  // namespace

int AudioThreadPass(Engine& engine, std::uint32_t nowMs) {
  Channels& sound = engine.sound;
  AudioLock lock(sound.mixer.Device());
  SwitchLoopMusic(engine);
  Duck(engine, nowMs);
  return (sound.duckingMode != 0 || sound.loopMusicState == 1) ? 5 : 50;
}

void StartAudioThread(Engine& engine) {
  Channels& sound = engine.sound;
  if (sound.audioThreadStarted || sound.mixer.Device() == nullptr) return;
  sound.audioThreadStarted = true;
  sound.mixer.Device()->StartWorker(
      [&engine](std::uint32_t nowMs) { return AudioThreadPass(engine, nowMs); });
}

void OnHousekeepingTick(Engine& engine) {
  Channels& sound = engine.sound;
  // One-shot sounds that have played out give their buffers back.
  for (int channel = 0; channel < kSoundChannels; ++channel) {
    const SoundSlot& slot = sound.buffers.slots[channel];
    if (sound.toLibrary[channel] || !slot.playing || slot.loop) continue;
    if (!slot.exists || TakeSoundBufferEnd(engine, channel)) StopSoundBuffer(engine, channel);
  }
  PollCdLoop(engine);
  // MIDI, music and a looping wave loop inside the mixer without a gap, so nothing here
  // has to restart them.
}

void ShutDownSound(Engine& engine) {
  Channels& sound = engine.sound;
  sound.fadeOutMs = sound.cdFadeOutMs = 0;
  StopAllSound(engine, true);
  StopWave(engine);
  for (int channel = 0; channel < kSoundChannels; ++channel) StopEffect(engine, channel);
  StopCd(engine);
  if (sound.cdRestoreVolume != -1) SetCdVolume(engine, sound.cdRestoreVolume);
  FinalizeSoundLibraries(engine);
  sound.mixer.Detach();
  sound.buffers.initialised = false;
  sound.audioThreadStarted = false;
}

}  // namespace korv
