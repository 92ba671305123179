// ComposeFrame: the WorkFrame rebuilt from the stage's layers over a rectangle.
#pragma once

#include <optional>

#include "graphics/stage.h"
#include "platform/platform.h"

namespace korv {

struct Engine;

// Background, sprites below the characters, characters, sprites above them, filters,
// overlays and message window, clipped to the screen (none = the whole screen).
void ComposeFrame(Engine& engine, std::optional<Rect> rect = std::nullopt);

// The negative and monochrome filters over a rectangle of a 24-bit Surface (already clipped).
void ApplyColourFilters(const ColourFilters& filters, Surface& frame, const Rect& rect);

}  // namespace korv
