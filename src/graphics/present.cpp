#include "graphics/present.h"

#include "core/engine.h"
#include "platform/platform.h"

namespace korv {

void PresentFrame(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  engine.platform.window.Present(frame.View(), area);
}

void PresentDisplayFrame(Engine& engine, const Rect& area) {
  PresentFrame(engine, engine.stage.displayFrame, area);
}

void RepaintWindow(Engine& engine) {
  const Surface& frame = engine.stage.displayFrame;
  if (frame.width == 0) return;
  PresentFrame(engine, frame, Rect{0, 0, frame.width, frame.height});
}

}  // namespace korv
