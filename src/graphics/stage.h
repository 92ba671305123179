// The stage: the screen-sized frames (composition arrives with the stage commands).
#pragma once

#include "graphics/surface.h"

namespace korv {

struct Engine;

struct Stage {
  Surface displayFrame;  // what the window shows
  Surface workFrame;     // the next frame
};

// Creates the screen-sized Surfaces at the current screen size.
void CreateScreenSurfaces(Engine& engine);
// Clears the stage to black and paints the window black.
void ResetStage(Engine& engine);
// Copies the whole DisplayFrame to the window.
void RepaintWindow(Engine& engine);

}  // namespace korv
