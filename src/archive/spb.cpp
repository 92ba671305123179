#include "archive/spb.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/pixel_buffer.h"

namespace korv {

namespace {

// 64 bits of the stream from bit `at` on, the first one highest; bytes past the end read as
// FF (what the codec expects of a stream cut short). At least 57 of them are the stream's.
[[gnu::noinline]] std::uint64_t StreamEnd(std::span<const std::uint8_t> input, std::size_t byte) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < 8; ++k)
    word = (word << 8) | (byte + k < input.size() ? input[byte + k] : 0xFF);
  return word;
}

inline std::uint64_t StreamBits(std::span<const std::uint8_t> input, std::size_t at) {
  const std::size_t byte = at >> 3;
  std::uint64_t word;
  if (byte + 8 <= input.size()) [[likely]] {
    std::memcpy(&word, input.data() + byte, 8);
    word = __builtin_bswap64(word);
  } else {
    word = StreamEnd(input, byte);
  }
  return word << (at & 7);
}

// The delta width of each first four bits of a group, a nibble each.
constexpr std::uint64_t kWidths = [] {
  std::uint64_t widths = 0;
  for (std::uint64_t top = 0; top < 16; ++top) {
    const std::uint64_t code = top >> 1;
    const std::uint64_t b = code == 0 ? 0 : code == 7 ? 1 + (top & 1) : code + 2;
    widths |= b << (4 * top);
  }
  return widths;
}();

// What a field m adds: an odd m (m + 1) / 2, an even one −m / 2 (as an unsigned wrap); and,
// for eight-bit fields, m itself.
constexpr std::array<std::array<std::uint32_t, 256>, 2> kSteps = [] {
  std::array<std::array<std::uint32_t, 256>, 2> steps{};
  for (std::uint32_t m = 0; m < 256; ++m) {
    steps[0][m] = (m & 1) != 0 ? (m + 1) / 2 : 0u - m / 2;
    steps[1][m] = m;
  }
  return steps;
}();

// One colour plane: the top-left value, then groups of four deltas along a serpentine walk
// (rows left to right, then right to left, and so on), decoded in walk order into `walk`
// (total + 4 bytes: a group that runs past the last pixel is written whole). Each group is
// read from one window of the stream, without a branch on its widths.
void DecodePlane(std::span<const std::uint8_t> input, std::size_t& at, std::size_t total,
                 std::uint8_t* walk) {
  std::uint32_t v = static_cast<std::uint32_t>(StreamBits(input, at) >> 56);
  at += 8;
  walk[0] = static_cast<std::uint8_t>(v);
  std::uint8_t* to = walk + 1;
  const std::uint8_t* const end = walk + total;
  while (to < end) {
    // A group takes at most 3 + 1 + 4 × 8 bits of the window. Its first four bits give the
    // delta width: a 3-bit code, and for code 7 one more bit for widths 1 and 2 (the table
    // is nibbles, so the next group's start does not wait for a load). Width 8 gives the
    // values themselves, width 0 four repeats (a zero-bit field reads 0, a delta of 0).
    const std::uint64_t w = StreamBits(input, at);
    const std::uint32_t top = static_cast<std::uint32_t>(w >> 60);
    const std::uint32_t seven = top >= 14 ? 1 : 0;
    const int b = static_cast<int>((kWidths >> (4 * top)) & 15);
    const std::uint32_t mask = (1u << b) - 1;
    // v := (v & keep) + table[m]: the deltas, or the values themselves with nothing kept.
    const bool values = b == 8;
    const std::uint32_t* table = kSteps[values ? 1 : 0].data();
    const std::uint32_t keep = values ? 0u : ~0u;
    int used = 3 + static_cast<int>(seven);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      used += b;
      v = (v & keep) + table[static_cast<std::uint32_t>(w >> (64 - used)) & mask];
      to[k] = static_cast<std::uint8_t>(v);
    }
    at += static_cast<std::size_t>(used);
    to += 4;
  }
}

}  // namespace

bool DecodeSpbPicture(std::span<const std::uint8_t> input, PixelBuffer& picture) {
  const std::uint64_t header = StreamBits(input, 0);
  const int width = static_cast<int>(header >> 48);
  const int height = static_cast<int>((header >> 32) & 0xFFFF);
  if (!MakeBlankPixels(picture, width, height, 24)) return false;
  const std::size_t total = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> walk(total + 4);
  std::size_t at = 32;
  for (int channel = 0; channel < 3; ++channel) {
    DecodePlane(input, at, total, walk.data());
    // Laid into the rows, odd rows walked right to left.
    const std::uint8_t* from = walk.data();
    for (int y = 0; y < height; ++y, from += width) {
      std::uint8_t* row = picture.RowFromTop(y) + channel;
      if (y % 2 == 0)
        for (int x = 0; x < width; ++x) row[x * 3] = from[x];
      else
        for (int x = 0; x < width; ++x) row[(width - 1 - x) * 3] = from[x];
    }
  }
  return true;
}

}  // namespace korv
