#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

#include "archive/bit_reader.h"

namespace korv {
namespace {

constexpr int kStart = 256 - 17;
constexpr int kTokenBits = 13;
constexpr std::size_t kLongestMatch = 17;

}  // namespace

void DecodeLzss(std::span<const std::uint8_t> input, LzssWindow& window, std::string& out,
                std::size_t outputLimit) {
  std::uint8_t* w = window.bytes.data();
  std::memset(w, 0x20, kStart);
  std::uint8_t r = kStart;
  // The output is written through a pointer into room made once: no more than the limit, and
  // no more than the input can make (13 bits make at most 17 bytes).
  const std::size_t start = out.size();
  const std::size_t most = input.size() * 8 / kTokenBits * kLongestMatch + kLongestMatch;
  const std::size_t room = start < outputLimit ? std::min(outputLimit - start, most) : 0;
  out.resize(start + room);
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data()) + start;
  std::size_t o = 0;
  BitReader bits(input);
  // A token needs a whole number of bits that all come from the input; the reader's FF
  // filler past the end is never used here.
  while (o < room) {
    bits.Ensure(kTokenBits);
    const bool whole = bits.Has(kTokenBits);  // else the input's last bits decide
    if (!whole && !bits.Has(1)) break;
    if (bits.Take(1) != 0) {
      if (!whole && !bits.Has(8)) break;
      const auto byte = static_cast<std::uint8_t>(bits.Take(8));
      dst[o++] = byte;
      w[r++] = byte;
      continue;
    }
    if (!whole && !bits.Has(12)) break;
    std::uint8_t p = static_cast<std::uint8_t>(bits.Take(8));
    const std::size_t length = std::min<std::size_t>(bits.Take(4) + 2, room - o);
    for (std::size_t k = 0; k < length; ++k) {
      const std::uint8_t byte = w[p++];
      dst[o++] = byte;
      w[r++] = byte;
    }
  }
  out.resize(start + o);
}

}  // namespace korv
