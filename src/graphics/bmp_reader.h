// Bitmap files read by hand, in every common layout: Windows headers of 40 bytes and longer
// (bit fields, V4, V5), OS/2 headers, RLE8 and RLE4, top-down rows and a data offset past
// the palette. The Surface gets one of the two depths the blitter draws: 1-, 4- and 8-bit
// pictures become 8-bit paletted, 16-, 24- and 32-bit pictures 24-bit.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/surface.h"

namespace korv {

// Reads a bitmap file (file header, information header, palette, rows) into the Surface's
// bitmap; `fileBitsPerPixel` and `compression` keep what the file says. With `alphaCells`
// above 0, a 32-bit picture whose alpha channel holds anything becomes the alpha layout of
// that many cells (colour half, mask half); otherwise the alpha byte is dropped. False, with
// the Surface empty, for bytes that are no bitmap, are cut short, use a packing other than
// RLE8/RLE4/bit fields, or ask for an oversized picture.
bool ReadBmp(std::span<const std::uint8_t> bytes, Surface& surface, int alphaCells = 0);

}  // namespace korv
