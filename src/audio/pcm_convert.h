// Linear PCM of any common layout to the mixer's 44100 Hz 16-bit stereo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "audio/mixer.h"

namespace korv {

struct PcmLayout {
  int channels = 0;       // 1 … 8; the first two are kept (mono goes to both sides)
  int rate = 0;           // 1000 … 384000
  int bitsPerSample = 0;  // 8 (unsigned), 16, 24, 32
  bool isFloat = false;   // 32-bit IEEE float
};

// Longest sound the mixer holds, against decompression bombs: 30 minutes.
inline constexpr std::size_t kMaxMixerFrames = 30u * 60u * 44100u;

// Nothing for a layout outside the ranges above or a sound over the longest. The result has
// at least minFrames frames (silence after the sound).
std::optional<MixerSound> ToMixerSound(std::span<const std::uint8_t> data, const PcmLayout& layout,
                                       std::size_t minFrames = 0);

}  // namespace korv
