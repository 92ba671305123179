#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace korv {

float LevelToGain(int level) {
  if (level <= -10000) return 0.0f;
  if (level >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, level / 2000.0));
}

namespace {

// Blocks of a fixed size, so that the compiler turns them into vector code at -O2 too.
void Accumulate(float* acc, const std::int16_t* in, std::size_t count, float gain) {
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (std::size_t k = 0; k < kBlock; ++k) acc[i + k] += static_cast<float>(in[i + k]) * gain;
  for (; i < count; ++i) acc[i] += static_cast<float>(in[i]) * gain;
}

}  // namespace

Mixer::~Mixer() { Detach(); }

bool Mixer::Attach(AudioDevice* device) {
  Detach();
  if (device == nullptr) return false;
  if (!device->Open([this](std::int16_t* out, int frames) { Mix(out, frames); })) return false;
  device_ = device;
  return true;
}

void Mixer::Detach() {
  if (device_ != nullptr) device_->Close();
  device_ = nullptr;
}

void Mixer::MixVoice(MixerVoice& voice, float* accumulator, int frameCount) {
  const std::size_t frames = voice.Frames();
  const std::int16_t* samples = voice.sound ? voice.sound->data() : nullptr;
  const float gain = voice.gain;
  int at = 0;
  while (at < frameCount) {
    if (voice.position >= frames) {
      if (voice.loop && frames > 0) {
        voice.position = 0;
      } else {
        voice.running = false;
        voice.ended = true;
        voice.position = 0;  // a sound that played out starts from its beginning again
        return;
      }
    }
    const std::size_t run =
        std::min<std::size_t>(frames - voice.position, static_cast<std::size_t>(frameCount - at));
    if (gain > 0.0f)
      Accumulate(accumulator + static_cast<std::size_t>(at) * 2, samples + voice.position * 2,
                 run * 2, gain);
    voice.position += run;
    at += static_cast<int>(run);
  }
  // A one-shot sound that ends exactly here has ended now, not at the next fill.
  if (voice.position >= frames && !voice.loop) {
    voice.running = false;
    voice.ended = true;
    voice.position = 0;
  }
}

void Mixer::MixStream(MixerVoice& voice, float* accumulator, int frameCount) {
  const std::size_t count = static_cast<std::size_t>(frameCount) * 2;
  if (streamBuffer_.size() < count) streamBuffer_.resize(count);
  int at = 0;
  bool emptySinceRewind = false;
  while (at < frameCount) {
    const int got = voice.stream->Read(streamBuffer_.data(), frameCount - at);
    if (got <= 0) {
      // A loop rewinds at its end; one that yields nothing after a rewind ends instead of
      // spinning here.
      if (voice.loop && !emptySinceRewind && voice.stream->Rewind()) {
        emptySinceRewind = true;
        continue;
      }
      voice.running = false;
      voice.ended = true;
      return;
    }
    Accumulate(accumulator + static_cast<std::size_t>(at) * 2, streamBuffer_.data(),
               static_cast<std::size_t>(got) * 2, voice.gain);
    emptySinceRewind = false;
    at += got;
  }
}

void Mixer::Mix(std::int16_t* out, int frameCount) {
  // Every sample is mixed on its own, so a long fill (the headless device catches up by
  // seconds at once) is mixed in blocks through small buffers with the same result.
  constexpr int kBlockFrames = 4096;
  for (int at = 0; at < frameCount; at += kBlockFrames)
    MixBlock(out + static_cast<std::size_t>(at) * 2, std::min(kBlockFrames, frameCount - at));
}

void Mixer::MixBlock(std::int16_t* out, int frameCount) {
  const std::size_t count = static_cast<std::size_t>(frameCount) * 2;
  if (accumulator_.size() < count) accumulator_.resize(count);
  std::fill_n(accumulator_.begin(), count, 0.0f);
  for (MixerVoice& voice : voices_)
    if (voice.running) {
      if (voice.stream)
        MixStream(voice, accumulator_.data(), frameCount);
      else
        MixVoice(voice, accumulator_.data(), frameCount);
    }
  // Round half away from zero without a library call per sample.
  for (std::size_t i = 0; i < count; ++i) {
    const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
  }
}

}  // namespace korv
