#include "audio/wav_reader.h"

#include <algorithm>
#include <string_view>

namespace korv {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A stream match: a byte that breaks a partial match restarts the search at the next byte
// and is not tried as the start of a new match. Returns the offset after the match.
std::optional<std::size_t> SearchFrom(std::span<const std::uint8_t> bytes, std::size_t at,
                                      std::string_view pattern) {
  std::size_t matched = 0;
  for (; at < bytes.size(); ++at) {
    if (bytes[at] == static_cast<std::uint8_t>(pattern[matched])) {
      if (++matched == pattern.size()) return at + 1;
    } else {
      matched = 0;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<WavFile> ReadWav(std::span<const std::uint8_t> bytes) {
  auto fmt = SearchFrom(bytes, 0, "fmt ");
  if (!fmt || bytes.size() - *fmt < 4) return std::nullopt;
  std::size_t at = *fmt;
  const std::uint32_t recordLength = Le32(&bytes[at]);
  at += 4;
  // A record longer than any real format is damage: its first 144 bytes are kept and the
  // rest skipped rather than overrunning the record.
  const std::size_t available = bytes.size() - at;
  const std::size_t kept = std::min<std::size_t>({recordLength, kMaxWavFormatRecord, available});
  WavFile file;
  file.record = bytes.subspan(at, kept);
  if (recordLength > available) return std::nullopt;
  at += recordLength;
  if (kept < 14) return std::nullopt;  // not even the common part of a format
  const std::uint8_t* r = file.record.data();
  file.format.formatTag = Le16(r);
  file.format.channels = Le16(r + 2);
  file.format.samplesPerSecond = Le32(r + 4);
  file.format.bytesPerSecond = Le32(r + 8);
  file.format.blockAlign = Le16(r + 12);
  if (kept >= 16) file.format.bitsPerSample = Le16(r + 14);
  if (kept >= 26 && file.format.formatTag == 0xFFFE) file.format.subFormatTag = Le16(r + 24);

  auto data = SearchFrom(bytes, at, "data");
  if (!data || bytes.size() - *data < 4) return std::nullopt;
  at = *data;
  file.declaredDataSize = Le32(&bytes[at]);
  at += 4;
  file.data = bytes.subspan(at, std::min<std::size_t>(file.declaredDataSize, bytes.size() - at));
  return file;
}

}  // namespace korv
