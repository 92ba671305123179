/*
 * Plays sound through an SDL device that pulls its samples: SDL's audio thread enters Callback,
 * which hands the buffer to the fill function given to Open. A worker thread can run a periodic
 * job beside it once a device is open. Open begins with Close, so reopening replaces the old
 * device, worker and fill function. Without a device, Lock, Unlock and StartWorker do nothing.
 */
#include "platform/sdl/sdl_audio.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <SDL2/SDL.h>

namespace korv {
namespace {

std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open(Fill fill) {
  Close();
  if (!subsystemUp_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (!warned_)
        std::fprintf(stderr, "korv: no sound device (%s); running silent\n", SDL_GetError());
      warned_ = true;
      return false;
    }
    subsystemUp_ = true;
  }
  // Set before the device exists, because SDL's thread reads it as soon as playback is unpaused.
  fill_ = std::move(fill);
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kPeriodFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
  if (device_ == 0) {
    if (!warned_)
      std::fprintf(stderr, "korv: no sound device (%s); running silent\n", SDL_GetError());
    warned_ = true;
    fill_ = nullptr;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  // The worker ends first, while the device it may lock is still open. The join can last as long
  // as the worker's current sleep, and Close must not be called from the worker itself.
  if (worker_.joinable()) {
    stopWorker_ = true;
    worker_.join();
  }
  stopWorker_ = false;
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  // Cleared only after the device is closed, when no callback can still be using it.
  fill_ = nullptr;
  if (subsystemUp_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp_ = false;
  }
}

void SdlAudio::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);  // recursive
}

void SdlAudio::Unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::StartWorker(Worker worker) {
  if (worker_.joinable() || device_ == 0) return;
  stopWorker_ = false;
  worker_ = std::thread([this, worker = std::move(worker)] {
    while (!stopWorker_) {
      const int sleepMs = worker(SDL_GetTicks());
      // Sleeps at least 1 ms, so a worker that returns 0 or less does not spin.
      SDL_Delay(static_cast<std::uint32_t>(sleepMs > 0 ? sleepMs : 1));
    }
  });
}

const char* SdlAudio::DriverName() const {
  const char* name = subsystemUp_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return name != nullptr ? name : "";
}

void SdlAudio::Callback(void* self, std::uint8_t* stream, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->lastCallbackMicros_ = SteadyMicros();
  // A frame holds one 16-bit sample per channel: with two channels, 2048 bytes are 512 frames.
  const int frames = length / static_cast<int>(sizeof(std::int16_t) * kChannels);
  if (audio->fill_)
    audio->fill_(reinterpret_cast<std::int16_t*>(stream), frames);
  else
    std::memset(stream, 0, static_cast<std::size_t>(length));
  audio->delivered_ += static_cast<std::uint64_t>(frames);
}

}  // namespace korv
