// The engine's mixer: voices of whole decoded sounds (44100 Hz interleaved stereo) summed
// into the device's stream. The interpreter changes voices only under the device lock
// (AudioLock); the device's fill calls Mix under the same lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pcm_stream.h"
#include "platform/platform.h"

namespace korv {

// A decoded sound in the mixer's format.
using MixerSound = std::vector<std::int16_t>;  // interleaved stereo, 44100 frames a second

struct MixerVoice {
  std::shared_ptr<const MixerSound> sound;
  std::shared_ptr<PcmStream> stream;  // instead of a sound: produced while it plays
  std::size_t position = 0;  // frame
  bool running = false;
  bool loop = false;
  bool ended = false;  // it ran to its end by itself; cleared by whoever polls it
  float gain = 1.0f;

  std::size_t Frames() const { return sound ? sound->size() / 2 : 0; }
};

// Hundredths of a decibel (−10000 … 0) as a linear factor; −10000 and below is silence.
float LevelToGain(int level);

class Mixer {
 public:
  // Sound slots 0 … 51, then the voices of the music, wave, MIDI and CD channels.
  static constexpr int kSlotVoices = 52;
  static constexpr int kMusicVoice = 52, kWaveVoice = 53, kMidiVoice = 54, kCdVoice = 55;
  static constexpr int kVoices = 56;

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
  void MixVoice(MixerVoice& voice, float* accumulator, int frameCount);
  void MixStream(MixerVoice& voice, float* accumulator, int frameCount);

  AudioDevice* device_ = nullptr;
  MixerVoice voices_[kVoices];
  std::vector<float> accumulator_;
  std::vector<std::int16_t> streamBuffer_;
};

// Holds the device lock for a scope (nothing to hold without a device).
class AudioLock {
 public:
  explicit AudioLock(AudioDevice* device) : device_(device) {
    if (device_ != nullptr) device_->Lock();
  }
  ~AudioLock() {
    if (device_ != nullptr) device_->Unlock();
  }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  AudioDevice* device_;
};

}  // namespace korv
