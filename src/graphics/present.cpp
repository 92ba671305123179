#include "graphics/present.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/surface.h"
#include "platform/platform.h"

namespace korv {

namespace {

// Keeps the window's picture: the rectangle of the frame copied into the shown Surface.
void KeepShown(Surface& shown, const PixelBuffer& frame, const Rect& area) {
  if (&shown == &frame || frame.bitsPerPixel != 24 || !frame.HasPixels()) return;
  if (shown.width != frame.width || shown.height != frame.height) {
    if (!MakeBlankSurface(shown, frame.width, frame.height, 24)) return;
  }
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, frame.width), bottom = std::min(area.bottom, frame.height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y)
    std::memcpy(shown.RowFromTop(y) + std::size_t(left) * 3,
                frame.RowFromTop(y) + std::size_t(left) * 3, std::size_t(right - left) * 3);
}

}  // namespace

void PresentFrame(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  KeepShown(engine.stage.shown, frame, area);
  engine.platform.window.Present(frame.View(), area);
}

void PresentDisplayFrame(Engine& engine, const Rect& area) {
  PresentFrame(engine, engine.stage.displayFrame, area);
}

void RepaintWindow(Engine& engine) {
  const Surface& frame = engine.stage.displayFrame;
  // A command plug-in owns the window's picture while it runs.
  if (frame.width == 0 || engine.plugins.windowHeld) return;
  PresentFrame(engine, frame, Rect{0, 0, frame.width, frame.height});
}

}  // namespace korv
