// RIFF WAVE files read by hand: "fmt " and "data" found by a byte search, so that chunks in
// any order and stray bytes before them are passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace korv {

inline constexpr int kMaxWavFormatRecord = 144;

struct WavFormat {
  std::uint16_t formatTag = 0;  // 1 = PCM
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t subFormatTag = 0;  // the first two bytes of an extensible format's sub-format
};

struct WavFile {
  WavFormat format;
  std::span<const std::uint8_t> record;  // the format record as stored (at most 144 bytes)
  std::span<const std::uint8_t> data;    // the sound bytes; a lying length is cut to the file
  std::uint32_t declaredDataSize = 0;
};

// Nothing when either chunk is missing or its header is cut off.
std::optional<WavFile> ReadWav(std::span<const std::uint8_t> bytes);

}  // namespace korv
