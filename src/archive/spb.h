// The spb picture codec: a lossless per-channel delta coder for 24-bit pictures.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pixel_buffer.h"

namespace korv {

// Decodes a picture (16-bit big-endian width and height, then the blue, green and red planes)
// into a 24-bit picture. A stream cut short decodes on as if it were padded with FF bytes;
// false only when the size is empty or too large for a picture.
bool DecodeSpbPicture(std::span<const std::uint8_t> input, PixelBuffer& picture);

}  // namespace korv
