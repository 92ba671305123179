// The picture resampler: an area of one 24-bit picture stretched over an area of another,
// by area averaging where it shrinks and bilinearly where it grows (each axis on its own).
#pragma once

#include "graphics/surface.h"

namespace korv {

// Both areas are clipped to their pictures first; nothing happens when either is empty or
// a picture is not 24-bit. The two pictures may not be the same.
void Resample(const Surface& from, Rect fromArea, Surface& to, Rect toArea);

}  // namespace korv
