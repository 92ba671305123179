// Bitmap files read by hand: 1, 4, 8, 16, 24 and 32 bits per pixel, the depth kept.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/surface.h"

namespace korv {

// Reads a bitmap file (file header, information header, palette, rows) into the Surface's
// bitmap. A compressed file loads as a zero-filled picture of its size. False, with the
// Surface empty, for bytes that are no bitmap, are cut short, or ask for an oversized picture.
bool ReadBmp(std::span<const std::uint8_t> bytes, Surface& surface);

}  // namespace korv
