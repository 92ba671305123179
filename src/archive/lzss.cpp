#include "archive/lzss.h"

#include <cstring>

#include "archive/bit_reader.h"

namespace korv {

namespace {
constexpr int kStart = 256 - 17;
}

void DecodeLzss(std::span<const std::uint8_t> input, LzssWindow& window, std::string& out,
                std::size_t outputLimit) {
  std::uint8_t* w = window.bytes.data();
  std::memset(w, 0x20, kStart);
  std::uint8_t r = kStart;
  BitReader bits(input);
  // A token needs a whole number of bits that all come from the input; the reader's FF
  // filler past the end is never used here.
  while (out.size() < outputLimit && bits.Has(1)) {
    if (bits.Read(1) != 0) {
      if (!bits.Has(8)) break;
      const auto byte = static_cast<std::uint8_t>(bits.Read(8));
      out.push_back(static_cast<char>(byte));
      w[r++] = byte;
      continue;
    }
    if (!bits.Has(12)) break;
    std::uint8_t p = static_cast<std::uint8_t>(bits.Read(8));
    const int length = static_cast<int>(bits.Read(4)) + 2;
    for (int k = 0; k < length && out.size() < outputLimit; ++k) {
      const std::uint8_t byte = w[p++];
      out.push_back(static_cast<char>(byte));
      w[r++] = byte;
    }
  }
}

}  // namespace korv
