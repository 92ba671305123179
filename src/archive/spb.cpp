#include "archive/spb.h"

#include "archive/bit_reader.h"
#include "platform/pixel_buffer.h"

namespace korv {

namespace {

// One colour plane: the top-left value, then groups of four deltas along a serpentine walk.
void DecodePlane(BitReader& bits, PixelBuffer& picture, int channel) {
  const int width = picture.width, height = picture.height;
  int x = 0, y = 0, direction = 1;
  std::uint8_t* row = picture.RowFromTop(0) + channel;
  std::uint32_t v = bits.Read(8);
  row[0] = static_cast<std::uint8_t>(v);
  auto step = [&] {
    x += direction;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width)) {
      x -= direction;
      direction = -direction;
      if (++y < height) row = picture.RowFromTop(y) + channel;
    }
  };
  step();
  while (y < height) {
    const std::uint32_t code = bits.Read(3);
    int b = 0;
    if (code == 7)
      b = bits.Read(1) == 0 ? 1 : 2;
    else if (code != 0)
      b = static_cast<int>(code) + 2;
    int k = 0;
    for (; k < 4 && y < height; ++k) {
      if (b == 8) {
        v = bits.Read(8);
      } else if (b > 0) {
        const std::uint32_t m = bits.Read(b);
        v = (m & 1) ? v + (m + 1) / 2 : v - m / 2;
      }
      row[x * 3] = static_cast<std::uint8_t>(v);
      step();
    }
    // Values of a group that runs past the last pixel are read all the same.
    for (; k < 4; ++k)
      if (b > 0) bits.Read(b);
  }
}

}  // namespace

bool DecodeSpbPicture(std::span<const std::uint8_t> input, PixelBuffer& picture) {
  BitReader bits(input);
  const int width = static_cast<int>(bits.Read(16));
  const int height = static_cast<int>(bits.Read(16));
  if (!MakeBlankPixels(picture, width, height, 24)) return false;
  for (int channel = 0; channel < 3; ++channel) DecodePlane(bits, picture, channel);
  return true;
}

}  // namespace korv
