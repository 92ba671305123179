/*
 * Runs the sound channels over two routes: the Ogg player library when it accepts the file,
 * otherwise the engine's own sound buffers. The toLibrary flag of a channel records the route
 * chosen at load time, and starting, stopping, volume and queries all follow it. Playing an effect
 * stops the channel first, then loads, starts and records it; LoadEffect and StartEffect split
 * that work in two, joined by the remembered channel name. StopAllSound, the voice shorthands and
 * the click handler build on these operations and on the music, wave, MIDI and CD ones.
 */
#include "audio/channels.h"

#include <string>

#include "audio/channel_support.h"
#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "audio/sound_libraries.h"
#include "core/engine.h"

namespace korv {
namespace {

std::string ChannelName(int channel) { return std::to_string(channel); }

int ChannelAttenuation(const Engine& engine, int channel) {
  return channel == 0 ? engine.sound.settings.voiceAttenuation
                      : engine.sound.settings.effectAttenuation;
}

// Stops whatever the channel plays, on either route; true when something was there.
bool StopChannel(Engine& engine, int channel) {
  Channels& sound = engine.sound;
  if (sound.toLibrary[channel]) {
    if (sound.libraries.player.close != nullptr) sound.libraries.player.close(channel);
    sound.toLibrary[channel] = false;
    return true;
  }
  // Read before the stop, which may change the slot. A sound that was loaded but never started
  // counts too, so dropping it is also recorded as a stop.
  const bool there = sound.buffers.slots[channel].exists || sound.buffers.slots[channel].playing;
  StopSoundBuffer(engine, channel);
  return there;
}

// Effects: loaded into the channel's sound buffer (or the library), started when asked.
bool LoadChannel(Engine& engine, int channel, std::string_view name, bool start, bool loop) {
  Channels& sound = engine.sound;
  // Must come before OpenOnOggPlayer, which gives up at once while the player is not marked as
  // loaded.
  LoadSoundLibraries(engine);
  if (OpenOnOggPlayer(engine, channel, name)) {
    sound.toLibrary[channel] = true;
    sound.channelLoop[channel] = loop;
    sound.channelNames[channel] = std::string(name);
    if (start) {
      const OggPlayerLibrary& player = sound.libraries.player;
      // The volume is set before play so that the sound does not begin at an older level. Each
      // library entry may be null and is tested by itself.
      if (player.volume != nullptr)
        player.volume(channel, AttenuationToLevel(ChannelAttenuation(engine, channel)));
      if (player.play != nullptr) player.play(channel, loop ? 1 : 0);
    }
    return true;
  }
  auto located = LocateSound(engine, name, SoundUse::kEffect);
  if (!located) return false;
  located =
      ConvertSound(engine, *located, name, {"wav", "ogg"}, "Korvtmp.wav", SoundUse::kEffect, true);
  if (!located) return false;
  // Without a device a failed load does not mean an unreadable sound: the name and loop flag are
  // still kept and the call succeeds, so the transcript shows the start even on a silent run.
  const bool device = InitSoundDevice(engine);
  const bool loaded = LoadSoundBuffer(engine, channel, located->path);
  DeleteTemporary(*located);
  if (device && !loaded) {
    RecordSoundUnreadable(engine, ChannelName(channel), name);
    return false;
  }
  sound.channelNames[channel] = std::string(name);
  sound.channelLoop[channel] = loop;
  if (start) StartSoundBuffer(engine, channel, loop);
  return true;
}

}  // namespace

void PlayEffect(Engine& engine, int channel, std::string_view name, bool loop) {
  // The stop comes before the tests below, so an empty name, or suppressed waves, still silences
  // what the channel was playing.
  if (StopChannel(engine, channel)) RecordSoundStop(engine, ChannelName(channel));
  if (name.empty() || WavesSuppressed(engine)) return;
  if (LoadChannel(engine, channel, name, true, loop))
    RecordSoundStart(engine, ChannelName(channel), name, loop);
}

void LoadEffect(Engine& engine, int channel, std::string_view name) {
  if (StopChannel(engine, channel)) RecordSoundStop(engine, ChannelName(channel));
  if (name.empty() || WavesSuppressed(engine)) return;
  // Loading leaves no start record; StartEffect writes it later from the name kept here.
  LoadChannel(engine, channel, name, false, false);
}

void StartEffect(Engine& engine, int channel, bool loop) {
  Channels& sound = engine.sound;
  sound.channelLoop[channel] = loop;
  if (sound.toLibrary[channel]) {
    const OggPlayerLibrary& player = sound.libraries.player;
    if (player.volume != nullptr)
      player.volume(channel, AttenuationToLevel(ChannelAttenuation(engine, channel)));
    if (player.play != nullptr) player.play(channel, loop ? 1 : 0);
  } else {
    StartSoundBuffer(engine, channel, loop);
    // Checked after the start call, so an empty channel gets no record, though its loop flag has
    // already changed.
    if (!sound.buffers.slots[channel].exists) return;  // nothing loaded there
  }
  RecordSoundStart(engine, ChannelName(channel), sound.channelNames[channel], loop);
}

void StopEffect(Engine& engine, int channel) {
  if (StopChannel(engine, channel)) RecordSoundStop(engine, ChannelName(channel));
}

// The level is not written to the settings. On the library route the next StartEffect therefore
// returns to the shared voice or effect attenuation.
void SetChannelAttenuation(Engine& engine, int channel, int attenuation) {
  Channels& sound = engine.sound;
  if (sound.toLibrary[channel]) {
    if (sound.libraries.player.volume != nullptr)
      sound.libraries.player.volume(channel, AttenuationToLevel(attenuation));
    return;
  }
  SetSoundBufferLevel(engine, channel, attenuation);
}

void ApplyVoiceAttenuation(Engine& engine) {
  SetChannelAttenuation(engine, 0, engine.sound.settings.voiceAttenuation);
}

// Overwrites levels given to single channels; the voice on channel 0 is left out.
void ApplyEffectAttenuation(Engine& engine) {
  for (int channel = 1; channel < kSoundChannels; ++channel)
    SetChannelAttenuation(engine, channel, engine.sound.settings.effectAttenuation);
}

void PlaySystemSound(Engine& engine, std::string_view name, bool loop) {
  if (InitSoundDevice(engine))
    PlayEffect(engine, 10, name, loop);
  else
    PlayWave(engine, name, loop);
}

bool IsChannelPlaying(Engine& engine, int channel) {
  if (engine.sound.toLibrary[channel]) {
    const OggPlayerLibrary& player = engine.sound.libraries.player;
    // A library without this query counts as not playing.
    return player.isPlaying != nullptr && player.isPlaying(channel) != 0;
  }
  return IsSoundBufferPlaying(engine, channel);
}

void StopAllSound(Engine& engine, bool withEffects) {
  Channels& sound = engine.sound;
  StopLoopMusic(engine);
  // Must be read before the next line clears the flag; it decides below whether the wave is cut
  // off or may finish.
  const bool waveLooped = sound.waveLoop;
  sound.cdLoop = sound.midiLoop = sound.musicLoop = sound.waveLoop = false;
  {
    // Without their loop flags these play to their end and stay stopped.
    AudioLock lock(sound.mixer.Device());
    sound.mixer.Voice(Mixer::kWaveVoice).loop = false;
    sound.mixer.Voice(Mixer::kMusicVoice).loop = false;
    sound.mixer.Voice(Mixer::kMidiVoice).loop = false;
  }
  StopCd(engine);
  StopMidi(engine);
  if (withEffects) {
    if (waveLooped) StopWave(engine);
    // Starts at 0, so a looping voice is stopped as well. One-shot sounds are skipped and play on.
    for (int channel = 0; channel < kSoundChannels; ++channel)
      if (sound.channelLoop[channel]) {
        StopEffect(engine, channel);
        sound.channelLoop[channel] = false;
      }
  }
  StopMusic(engine);
  if (sound.hooks.stopAvi != nullptr) sound.hooks.stopAvi(engine);
}

// The name "a01" becomes "voice\a01.wav", or "voice\a01.mp3" for the music form.
void PlayVoiceShorthand(Engine& engine, VoiceShorthand kind, std::string_view name) {
  std::string file = "voice\\";
  file += name;
  switch (kind) {
    case VoiceShorthand::kWave:
      file += ".wav";
      PlayWave(engine, file, false);
      engine.sound.waveIsVoice = true;  // a click stops this wave
      break;
    case VoiceShorthand::kWaveOnChannel:
      file += ".wav";
      PlayEffect(engine, 0, file, false);
      break;
    case VoiceShorthand::kMp3:
      file += ".mp3";
      engine.sound.musicIsVoice = true;
      PlayMusic(engine, file, false);
      break;
  }
}

// Clearing the flag makes further clicks do nothing until the shorthand sets it again.
void OnLeftClick(Engine& engine) {
  if (!engine.sound.waveIsVoice) return;
  StopWave(engine);
  engine.sound.waveIsVoice = false;
}

}  // namespace korv
