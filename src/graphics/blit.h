// The sprite blitters: a Surface's current cell drawn onto a 24-bit target with its
// transparency mode and alpha, plainly or scaled and rotated.
#pragma once

#include <optional>

#include "graphics/surface.h"
#include "platform/platform.h"

namespace korv {

// Draws the source's current cell with its top-left corner at (x, y), limited to the clip
// rectangle (none = the whole target). A cell at or past the cell count is set
// to the last cell first. Sources other than 24-bit or 8-bit with a palette draw nothing.
void BlitSprite(Surface& source, Surface& target, std::optional<Rect> clip, int x, int y);

// Draws the current cell scaled by scaleX % and scaleY % and rotated by angle degrees,
// centred at (x, y); steps in 16.16 fixed point. An alpha of 255 or more draws unblended.
void BlitSpriteTransformed(Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                           int angle);

// Whether a Surface's pixel buffer holds what its size and depth say.
bool SurfaceIsConsistent(const Surface& surface);

}  // namespace korv
