// A Surface as an uncompressed bitmap file: the one writer of bitmap files.
#pragma once

#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace korv {

struct Engine;

// "BM", the file size, two zero fields, the pixel offset; the 40-byte information header with
// compression 0; the palette of a 1-, 4- or 8-bit picture (all of the depth's entries when the
// picture has none); the rows bottom-up, each padded to 4 bytes. Empty for an empty Surface.
std::string EncodeBmpFile(const PixelBuffer& picture);

// Writes the Surface under the script's name through the atomic writer (the old file stays
// whole on failure). False, writing nothing, for an empty Surface.
bool WriteBmpFile(Engine& engine, const PixelBuffer& picture, std::string_view scriptName);

}  // namespace korv
