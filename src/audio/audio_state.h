// The records of the sound: the channels as the script sees them (music, loop music, wave,
// MIDI, CD and the 50 sound channels, 0 the voice and 1 … 49 effects) with their volumes,
// loops and fades; the mixer and its voices; the 52 sound slots; the two Ogg libraries; the
// sound settings.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korv_plugin.h"
#include "platform/pcm_stream.h"
#include "platform/platform.h"

namespace korv {

// Sound channels. Attenuations run from 0 (loud) to 100 (silent).
struct SoundSettings {
  int voiceAttenuation = 0;
  int effectAttenuation = 0;  // channels 1 to 49
  int musicAttenuation = 0;
  bool noMissingEffectError = false;  // nodv
  bool waveDemo = false;
  std::vector<std::string> soundPressPlugins;  // lower case
};

// A decoded sound in the mixer's format.
using MixerSound = std::vector<std::int16_t>;  // interleaved stereo, 44100 frames a second

struct MixerVoice {
  std::shared_ptr<const MixerSound> sound;
  std::shared_ptr<PcmStream> stream;  // instead of a sound: produced while it plays
  std::size_t position = 0;           // frame
  bool running = false;
  bool loop = false;
  bool ended = false;  // it ran to its end by itself; cleared by whoever polls it
  float gain = 1.0f;

  std::size_t Frames() const { return sound ? sound->size() / 2 : 0; }
};

class Mixer {
 public:
  // Sound slots 0 … 51, then the voices of the music, wave, MIDI and CD channels.
  static constexpr int kSlotVoices = 52;
  static constexpr int kMusicVoice = 52, kWaveVoice = 53, kMidiVoice = 54, kCdVoice = 55;
  // The sound of the movie players (`movie` and the others, and `avi`).
  static constexpr int kMovieVoice = 56, kAviVoice = 57;
  static constexpr int kVoices = 58;

  Mixer() = default;
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Opens the device with this mixer as its fill; false (and silent) without one.
  bool Attach(AudioDevice* device);
  void Detach();
  AudioDevice* Device() const { return device_; }

  // Sums every running voice into frameCount stereo frames.
  void Mix(std::int16_t* out, int frameCount);

  MixerVoice& Voice(int index) { return voices_[static_cast<std::size_t>(index)]; }
  const MixerVoice& Voice(int index) const { return voices_[static_cast<std::size_t>(index)]; }

 private:
  void MixBlock(std::int16_t* out, int frameCount);
  void MixVoice(MixerVoice& voice, float* accumulator, int frameCount);
  void MixStream(MixerVoice& voice, float* accumulator, int frameCount);

  AudioDevice* device_ = nullptr;
  MixerVoice voices_[kVoices];
  std::vector<float> accumulator_;
  std::vector<std::int16_t> streamBuffer_;
};

struct SoundSlot {
  int attenuation = 0;   // 0 … 100, the last level given
  bool exists = false;   // holds a loaded sound
  bool loop = false;     // last started looping
  bool playing = false;  // started and not stopped since
};

struct SoundBufferTable {
  static constexpr int kSlots = 52;
  static constexpr int kVoiceSlot = 0, kIntroSlot = 50, kLoopSlot = 51;
  bool initialised = false;    // the device is open
  bool deviceMissing = false;  // opening failed once: the run stays silent
  std::array<SoundSlot, kSlots> slots;
};

struct OggPlayerLibrary {
  using InitializeFn = KorvOggInitializeEntry;
  using FinalizeFn = KorvOggFinalizeEntry;
  using OpenFn = KorvOggOpenEntry;
  using ChannelFn = KorvOggCloseEntry;
  using PlayFn = KorvOggPlayEntry;
  using IsPlayingFn = KorvOggIsPlayingEntry;
  using VolumeFn = KorvOggVolumeEntry;

  bool loaded = false;
  InitializeFn initialize = nullptr;
  FinalizeFn finalize = nullptr;
  OpenFn open = nullptr;
  ChannelFn close = nullptr;
  PlayFn play = nullptr;
  IsPlayingFn isPlaying = nullptr;
  VolumeFn volume = nullptr;
};

struct OggDecoderLibrary {
  using OpenFn = KorvOggDecoderOpenEntry;
  using DecodeFn = KorvOggDecoderDecodeEntry;
  using CloseFn = KorvOggDecoderCloseEntry;

  bool loaded = false;
  OpenFn open = nullptr;
  DecodeFn decode = nullptr;
  CloseFn close = nullptr;
};

struct SoundLibraries {
  bool looked = false;
  OggPlayerLibrary player;
  OggDecoderLibrary decoder;
};

inline constexpr int kSoundChannels = 50;  // 0 voice, 1 … 49 effects
inline constexpr int kMusicLibraryChannel = 99;

enum class MusicRoute { kNone, kLibrary, kMedia };

struct Engine;

// What the channels need of the movies above them, connected when the Engine is made
// (core/engine.cpp). An empty hook does nothing.
struct SoundHooks {
  // StopAllSound stops a playing AVI and deletes its temporary file.
  void (*stopAvi)(Engine&) = nullptr;
};

struct Channels {
  int fadeOutMs = 0;       // music fade-out time
  int cdFadeOutMs = 0;     // CD fade-out time
  int fadeInMs = 0;        // music fade-in time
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
  std::string cdDrive;  // the CD drive dialog's choice; empty: the default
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
  SoundHooks hooks;
};

}  // namespace korv
