// A Surface as the bytes of an uncompressed bitmap file.
#pragma once

#include <string>

#include "graphics/surface.h"

namespace korv {

// File header, 40-byte information header, palette (for depths that have one) and the rows
// as they are in memory.
std::string EncodeBmpFile(const Surface& surface);

}  // namespace korv
