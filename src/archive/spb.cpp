#include "archive/spb.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/bit_reader.h"
#include "platform/pixel_buffer.h"

namespace korv {

namespace {

// One colour plane: the top-left value, then groups of four deltas along a serpentine walk
// (rows left to right, then right to left, and so on). The values are decoded in walk order
// into `walk` and then laid into the plane's rows.
void DecodePlane(BitReader& bits, PixelBuffer& picture, int channel,
                 std::vector<std::uint8_t>& walk) {
  const int width = picture.width, height = picture.height;
  const std::size_t total = static_cast<std::size_t>(width) * height;
  walk.resize(total);
  std::uint32_t v = bits.Read(8);
  walk[0] = static_cast<std::uint8_t>(v);
  std::size_t i = 1;
  while (i < total) {
    // A group takes at most 3 + 1 + 4 × 8 bits.
    bits.Ensure(36);
    const std::uint32_t code = bits.Take(3);
    int b = 0;
    if (code == 7)
      b = bits.Take(1) == 0 ? 1 : 2;
    else if (code != 0)
      b = static_cast<int>(code) + 2;
    // Values of a group that runs past the last pixel are read all the same.
    const std::size_t group = std::min<std::size_t>(4, total - i);
    std::uint8_t* to = walk.data() + i;
    if (b == 0) {
      std::memset(to, static_cast<std::uint8_t>(v), group);
    } else if (b == 8) {
      for (std::size_t k = 0; k < 4; ++k) {
        v = bits.Take(8);
        if (k < group) to[k] = static_cast<std::uint8_t>(v);
      }
    } else {
      for (std::size_t k = 0; k < 4; ++k) {
        // An odd m adds (m + 1) / 2, an even one takes m / 2 away.
        const std::uint32_t m = bits.Take(b);
        const std::uint32_t magnitude = (m + 1) >> 1, even = (m & 1) - 1;
        v += (magnitude ^ even) - even;
        if (k < group) to[k] = static_cast<std::uint8_t>(v);
      }
    }
    i += group;
  }
  const std::uint8_t* from = walk.data();
  for (int y = 0; y < height; ++y, from += width) {
    std::uint8_t* row = picture.RowFromTop(y) + channel;
    if (y % 2 == 0)
      for (int x = 0; x < width; ++x) row[x * 3] = from[x];
    else
      for (int x = 0; x < width; ++x) row[(width - 1 - x) * 3] = from[x];
  }
}

}  // namespace

bool DecodeSpbPicture(std::span<const std::uint8_t> input, PixelBuffer& picture) {
  BitReader bits(input);
  const int width = static_cast<int>(bits.Read(16));
  const int height = static_cast<int>(bits.Read(16));
  if (!MakeBlankPixels(picture, width, height, 24)) return false;
  std::vector<std::uint8_t> walk;
  for (int channel = 0; channel < 3; ++channel) DecodePlane(bits, picture, channel, walk);
  return true;
}

}  // namespace korv
