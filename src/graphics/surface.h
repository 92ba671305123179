// Making and emptying Surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

// Empties the Surface and gives it zero-filled pixels of that size; the tag stays empty.
// False (and an empty Surface) when the size is not allowed.
bool MakeBlankSurface(Surface& surface, int width, int height, int bitsPerPixel = 24);
// A 24-bit blue-green-red Surface filled with black.
Surface MakeBlankSurface(int width, int height);

// Releases the pixels and palette and clears the tag; the other fields stay.
void EmptySurface(Surface& surface);
// Empties the Surface and applies the values of a fresh load.
void ResetSurface(Surface& surface);

}  // namespace korv
