// Making and emptying Surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

// ((bitsPerPixel × width + 31) / 32) × 4.
int SurfaceStride(int width, int bitsPerPixel);
// Whether a picture of that size may be made: sides up to 32767 and at most 256 MiB of
// pixels, so lying headers cannot ask for more memory than any real picture needs.
bool SurfaceSizeAllowed(int width, int height, int bitsPerPixel);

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
