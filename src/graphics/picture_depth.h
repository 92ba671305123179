// Pictures of any depth as 24-bit ones.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/surface.h"

namespace korv {

// The blue, green and red of pixel (x, y from the top) of a 1-, 4-, 8-, 16- (5-5-5), 24- or
// 32-bit picture; indices past the palette are black.
std::array<std::uint8_t, 3> PixelColour(const PixelBuffer& picture, int x, int y);

// A 24-bit copy of the area (x, y, width, height from the top) of the picture; parts outside
// it stay black. False (and an empty result) for a size that is not allowed.
bool CopyAs24Bit(const PixelBuffer& picture, int x, int y, int width, int height, Surface& out);

}  // namespace korv
