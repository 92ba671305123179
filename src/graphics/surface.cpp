/*
 * Makes, empties and resets Surfaces on top of the pixel buffer functions, clearing the tag
 * whenever the pixels go, so that no Surface keeps the name of a picture it no longer holds.
 * ResetSurface empties first and then restores the drawing and animation fields.
 */
#include "graphics/surface.h"

#include "platform/pixel_buffer.h"

namespace korv {

bool MakeBlankSurface(Surface& surface, int width, int height, int bitsPerPixel) {
  surface.tag.clear();
  return MakeBlankPixels(surface, width, height, bitsPerPixel);
}

Surface MakeBlankSurface(int width, int height) {
  Surface surface;
  MakeBlankSurface(surface, width, height, 24);
  return surface;
}

void EmptySurface(Surface& surface) {
  surface.tag.clear();
  EmptyPixels(surface);
}

void ResetSurface(Surface& surface) {
  EmptySurface(surface);
  surface.animStep = 1;
  surface.transparency = TransparencyMode::kCopy;
  surface.alpha = -1;
  surface.cell = 0;
  surface.cellCount = 1;
  surface.interval = 0;
  surface.cellIntervals.clear();
  surface.animMode = AnimationMode::kLoop;
  surface.isText = false;
  surface.animStart = 0;
}

}  // namespace korv
