/*
 * Turns raw little-endian PCM into the mixer's sound format, rejecting unsupported layouts and
 * overlong results before it allocates. Sample reduces one value of any accepted width to 16 bits,
 * and ToMixerSound picks the left and right samples of each frame. Data at 44100 Hz is copied
 * frame by frame; other rates are resampled by linear interpolation.
 */
#include "audio/pcm_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korv {
namespace {

// One sample as a 16-bit value.
std::int32_t Sample(const std::uint8_t* p, const PcmLayout& layout) {
  switch (layout.bitsPerSample) {
    // Unsigned with its middle at 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    case 8: return (static_cast<std::int32_t>(p[0]) - 128) * 256;
    case 16: return static_cast<std::int16_t>(p[0] | p[1] << 8);
    // Only the upper two bytes count; the cast to 16 bits restores the sign.
    case 24: return static_cast<std::int16_t>(p[1] | p[2] << 8);
    default: {
      if (layout.isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        // NaN would pass through clamp and has no integer value, so it becomes silence, as do
        // infinities.
        if (!std::isfinite(f)) return 0;
        return static_cast<std::int32_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
      }
      return static_cast<std::int16_t>(p[2] | p[3] << 8);
    }
  }
}

}  // namespace

std::optional<MixerSound> ToMixerSound(std::span<const std::uint8_t> data, const PcmLayout& layout,
                                       std::size_t minFrames) {
  const int bits = layout.bitsPerSample;
  if (layout.channels < 1 || layout.channels > 8 || layout.rate < 1000 || layout.rate > 384000)
    return std::nullopt;
  if (layout.isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return std::nullopt;
  const std::size_t sampleBytes = static_cast<std::size_t>(bits / 8);
  const std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(layout.channels);
  const std::size_t inFrames = data.size() / frameBytes;
  // Rounded up, so a last fraction of a frame is kept: 3 frames at 48000 Hz make 2.76, hence 3.
  const std::uint64_t outFrames64 =
      (static_cast<std::uint64_t>(inFrames) * 44100 + static_cast<std::uint64_t>(layout.rate) - 1) /
      static_cast<std::uint64_t>(layout.rate);
  if (outFrames64 > kMaxMixerFrames) return std::nullopt;
  const std::size_t outFrames = static_cast<std::size_t>(outFrames64);
  MixerSound out(std::max(outFrames, minFrames) * 2, 0);
  // Zero for mono, so both sides read the same sample.
  const std::size_t right = layout.channels > 1 ? sampleBytes : 0;
  auto frameAt = [&](std::size_t i, std::int32_t& l, std::int32_t& r) {
    const std::uint8_t* p = data.data() + i * frameBytes;
    l = Sample(p, layout);
    r = Sample(p + right, layout);
  };
  if (layout.rate == 44100) {
    for (std::size_t i = 0; i < outFrames; ++i) {
      std::int32_t l, r;
      frameAt(i, l, r);
      out[i * 2] = static_cast<std::int16_t>(l);
      out[i * 2 + 1] = static_cast<std::int16_t>(r);
    }
    return out;
  }
  // Linear interpolation on a 32.32 fixed-point source position.
  const std::uint64_t step = (static_cast<std::uint64_t>(layout.rate) << 32) / 44100;
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < outFrames; ++i, position += step) {
    const std::size_t at = static_cast<std::size_t>(position >> 32);
    if (at >= inFrames) break;
    // At 22050 Hz the step is half a frame: output frame 3 lies at 1.5, so at is 1 and fraction
    // 32768, midway between frames 1 and 2. The product can exceed 32 bits, hence the 64-bit type.
    const std::int64_t fraction = static_cast<std::int64_t>((position >> 16) & 0xFFFF);
    std::int32_t l0, r0, l1, r1;
    frameAt(at, l0, r0);
    if (at + 1 < inFrames)
      frameAt(at + 1, l1, r1);
    else
      l1 = l0, r1 = r0;
    out[i * 2] = static_cast<std::int16_t>(l0 + ((l1 - l0) * fraction >> 16));
    out[i * 2 + 1] = static_cast<std::int16_t>(r0 + ((r1 - r0) * fraction >> 16));
  }
  return out;
}

}  // namespace korv
