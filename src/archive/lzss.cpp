#include "archive/lzss.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace korv {
namespace {

constexpr int kStart = 256 - 17;
constexpr int kTokenBits = 13;
constexpr std::size_t kLongestMatch = 17;
// Room past the output's end for the whole-word copies, whose bytes past a match are written
// over by the tokens after it.
constexpr std::size_t kSlack = 32;

// 64 bits of the input from bit `at` on, the first one highest; bytes past the end read as 0
// (a caller never takes them: it counts the bits left).
inline std::uint64_t Window(std::span<const std::uint8_t> input, std::size_t at) {
  const std::size_t byte = at >> 3;
  std::uint64_t word = 0;
  if (byte + 8 <= input.size()) [[likely]] {
    std::memcpy(&word, input.data() + byte, 8);
    word = __builtin_bswap64(word);
  } else {
    for (std::size_t k = 0; k < 8; ++k)
      word = (word << 8) | (byte + k < input.size() ? input[byte + k] : 0);
  }
  return word << (at & 7);
}

// How far back a match starting at ring position p reads when the output is at `o`: output
// position o sits at ring position kStart + o (mod 256), and the ring position being written
// was last written 256 bytes ago.
inline std::size_t Distance(std::size_t o, std::uint32_t p) {
  return ((kStart + o - p - 1) & 255) + 1;
}

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// Copies a match of up to 17 bytes `distance` back, byte for byte as a ring would: a match
// nearer than its length repeats what it has just written. Everything is read before it is
// written, as the stores just made are slow to read back.
inline void CopyMatch(std::uint8_t* to, std::size_t distance, std::size_t length) {
  const std::uint8_t* from = to - distance;
  if (distance >= kLongestMatch) {
    // Nothing it needs is written by it: the first 16 bytes and the last 16.
    const std::size_t back = length >= 16 ? length - 16 : 0;
    std::uint8_t head[16], tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + back, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + back, tail, 16);
  } else if (distance < 8) {
    // The period's bytes repeated across a word (the copies do not overlap, so the product
    // has no carries), then the same pattern from the phases of bytes 8 and 16.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uint64_t kRepeat[8] = {0,
                                                 0x0101010101010101,
                                                 0x0001000100010001,
                                                 0x0001000001000001,
                                                 0x0000000100000001,
                                                 0x0000010000000001,
                                                 0x0001000000000001,
                                                 0x0100000000000001};
    // Bits of the phase of bytes 8 and 16: 8 % distance and 16 % distance bytes.
    static constexpr std::uint8_t kPhase8[8] = {0, 0, 0, 16, 0, 24, 16, 8};
    static constexpr std::uint8_t kPhase16[8] = {0, 0, 0, 8, 0, 8, 32, 16};
    const auto bits = static_cast<int>(distance * 8);
    const std::uint64_t word = (Load64(from) & (~0ull >> (64 - bits))) * kRepeat[distance];
    const int phase8 = kPhase8[distance], phase16 = kPhase16[distance];
    Store64(to, word);
    Store64(to + 8, word >> phase8 | word << (bits - phase8));
    Store64(to + 16, word >> phase16 | word << (bits - phase16));
  } else {
    // Each 8 bytes read lie before the 8 written.
    for (std::size_t k = 0; k < length; k += 8) Store64(to + k, Load64(from + k));
  }
}

}  // namespace

void DecodeLzss(std::span<const std::uint8_t> input, LzssWindow& window, std::string& out,
                std::size_t outputLimit) {
  std::uint8_t* ring = window.bytes.data();
  std::memset(ring, 0x20, kStart);
  // The output is decoded straight into `out`; the ring is only what it held before this
  // decode, as the 256 bytes ahead of output position 0, for the matches that reach back there.
  std::uint8_t before[256];
  for (int j = 0; j < 256; ++j) before[j] = ring[(kStart + j) & 255];
  // Room made once: no more than the limit, and no more than the input can make (13 bits make
  // at most 17 bytes).
  const std::size_t start = out.size();
  const std::size_t most = input.size() * 8 / kTokenBits * kLongestMatch + kLongestMatch;
  const std::size_t room = start < outputLimit ? std::min(outputLimit - start, most) : 0;
  out.resize(start + room + kSlack);
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data()) + start;
  const std::size_t bits = input.size() * 8;
  std::size_t at = 0, o = 0;
  while (o < room) {
    if (o >= 256 && at + 64 <= bits && o + kLongestMatch <= room) [[likely]] {
      // A whole token in the window, room for a whole match, and nothing read before the
      // output's start.
      const std::uint64_t w = Window(input, at);
      if (w >> 63) {
        dst[o++] = static_cast<std::uint8_t>(w >> 55);
        at += 9;
      } else {
        const auto p = static_cast<std::uint32_t>(w >> 55) & 255;
        const std::size_t length = ((w >> 51) & 15) + 2;
        CopyMatch(dst + o, Distance(o, p), length);
        o += length;
        at += kTokenBits;
      }
      continue;
    }
    // A token needs a whole number of bits that all come from the input.
    const std::size_t left = bits - at;
    const std::uint64_t w = Window(input, at);
    if (w >> 63) {
      if (left < 9) break;
      dst[o++] = static_cast<std::uint8_t>(w >> 55);
      at += 9;
      continue;
    }
    if (left < kTokenBits) break;
    const auto p = static_cast<std::uint32_t>(w >> 55) & 255;
    const std::size_t length = std::min<std::size_t>(((w >> 51) & 15) + 2, room - o);
    const std::size_t distance = Distance(o, p);
    for (std::size_t k = 0; k < length; ++k, ++o)
      dst[o] = o >= distance ? dst[o - distance] : before[256 + o - distance];
    at += kTokenBits;
  }
  // The ring as it stands after the output: its last 256 bytes.
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t from = o + i;  // 256 past the output position o + i - 256
    ring[(kStart + o + i) & 255] = from >= 256 ? dst[from - 256] : before[from];
  }
  out.resize(start + o);
}

}  // namespace korv
