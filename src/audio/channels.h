// The sound channels as the script sees them: music, loop music, wave, MIDI, CD and the 50
// sound channels (0 the voice, 1 … 49 effects), with their volumes, loops and fades.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "audio/sound_libraries.h"
#include "core/settings.h"

namespace korv {

struct Engine;

inline constexpr int kSoundChannels = 50;  // 0 voice, 1 … 49 effects
inline constexpr int kMusicLibraryChannel = 99;

enum class MusicRoute { kNone, kLibrary, kMedia };

struct Channels {
  int fadeOutMs = 0;    // music fade-out time
  int cdFadeOutMs = 0;  // CD fade-out time
  int fadeInMs = 0;     // music fade-in time
  SoundSettings settings;  // the voice, effect and music attenuations live here

  Mixer mixer;
  SoundBufferTable buffers;
  SoundLibraries libraries;

  // Music.
  std::string musicName;  // as written, for save files
  bool musicLoop = false;
  bool musicSave = false;
  bool musicIsVoice = false;  // set by the mv shorthand, never cleared
  MusicRoute musicRoute = MusicRoute::kNone;
  int savedMusicAttenuation = 0;  // what ducking returns to
  std::filesystem::path musicTemporary;
  // Loop music: state 0 off, 1 intro playing, 2 loop part playing.
  std::string loopIntroName, loopPartName;
  int loopMusicState = 0;
  std::filesystem::path loopIntroTemporary, loopPartTemporary;
  // Wave.
  std::string waveName;
  bool waveLoop = false;
  bool waveIsVoice = false;
  std::filesystem::path waveTemporary;
  // MIDI.
  std::string midiName;
  bool midiLoop = false;
  std::filesystem::path midiTemporary;
  // CD (track files cd/trackNN.* in the game folder).
  int cdTrack = -1;
  bool cdLoop = false;
  int cdStoppedTicks = 0;
  int cdVolume = 65535;  // the CD line's volume control, 0 … 65535
  int cdRestoreVolume = -1;
  // Sound channels.
  std::array<bool, kSoundChannels> toLibrary{};
  std::array<bool, kSoundChannels> channelLoop{};
  std::array<std::string, kSoundChannels> channelNames;  // the last sound loaded there

  int duckingMode = 0;  // bgmdownmode
  bool fading = false;  // a fade runs: the audio thread leaves the music level alone
  std::uint32_t lastDuckMs = 0;
  bool audioThreadStarted = false;
  // Player settings (menus, environment data).
  bool wavesOff = false;
  bool cdAudioOff = false;
  bool moviePlaying = false;  // a movie's sound owns the music level meanwhile
};

// Stops every channel; withEffects also stops looping waves and looping sound channels
// (one-shot waves and effects play on).
void StopAllSound(Engine& engine, bool withEffects);

enum class VoiceShorthand { kWave, kWaveOnChannel, kMp3 };
// The voice shorthands of the dispatcher: vNAME, dvNAME and mvNAME.
void PlayVoiceShorthand(Engine& engine, VoiceShorthand kind, std::string_view name);

// The operations behind the commands (also used to restore sound after loading a save).
void PlayMusic(Engine& engine, std::string_view name, bool loop);
void StopMusic(Engine& engine);
void PlayLoopMusic(Engine& engine, std::string_view intro, std::string_view loop);
void StopLoopMusic(Engine& engine);
void PlayWave(Engine& engine, std::string_view name, bool loop);
void StopWave(Engine& engine);
void PlayMidi(Engine& engine, std::string_view name, bool loop);
void StopMidi(Engine& engine);
void PlayCdTrack(Engine& engine, int track, bool loop);
void StopCd(Engine& engine);
void PlayEffect(Engine& engine, int channel, std::string_view name, bool loop);
void LoadEffect(Engine& engine, int channel, std::string_view name);
void StartEffect(Engine& engine, int channel, bool loop);
void StopEffect(Engine& engine, int channel);
void SetMusicAttenuation(Engine& engine, int attenuation);
// The CD line's volume control (negative counts as 0).
void SetCdVolume(Engine& engine, int volume);
// Gives a sound channel a level, by its route (library or sound buffer).
void SetChannelAttenuation(Engine& engine, int channel, int attenuation);
// Applies the voice attenuation to channel 0, or the effect attenuation to channels 1 … 49.
void ApplyVoiceAttenuation(Engine& engine);
void ApplyEffectAttenuation(Engine& engine);
// The settings' sounds: channel 10 with a device, else the wave channel.
void PlaySystemSound(Engine& engine, std::string_view name, bool loop);

// Queries of the waits: a one-shot wave plays; a sound channel plays a one-shot sound.
bool IsWavePlaying(Engine& engine);
bool IsChannelPlaying(Engine& engine, int channel);
bool IsCdPlaying(Engine& engine);

// The main window's 30 ms timer.
void OnHousekeepingTick(Engine& engine);
// A left click stops a wave started by the v shorthand.
void OnLeftClick(Engine& engine);
// The audio thread (loop-music switch, ducking), started once at the first game start.
void StartAudioThread(Engine& engine);
// One pass of the audio thread at nowMs; returns the milliseconds until the next.
int AudioThreadPass(Engine& engine, std::uint32_t nowMs);
// At window close: every channel stops, then the libraries are let go and the device closed.
void ShutDownSound(Engine& engine);

}  // namespace korv
