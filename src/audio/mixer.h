// The engine's mixer: voices of whole decoded sounds (44100 Hz interleaved stereo) summed
// into the device's stream. The interpreter changes voices only under the device lock
// (AudioLock); the device's fill calls Mix under the same lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_state.h"

namespace korv {

// Hundredths of a decibel (−10000 … 0) as a linear factor; −10000 and below is silence.
float LevelToGain(int level);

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
