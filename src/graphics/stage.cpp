#include "graphics/stage.h"

#include <algorithm>

#include "core/engine.h"

namespace korv {

void CreateScreenSurfaces(Engine& engine) {
  const int w = engine.startup.screenWidth, h = engine.startup.screenHeight;
  engine.stage.displayFrame = MakeBlankSurface(w, h);
  engine.stage.workFrame = MakeBlankSurface(w, h);
}

void ResetStage(Engine& engine) {
  for (Surface* s : {&engine.stage.displayFrame, &engine.stage.workFrame})
    std::fill(s->pixels.begin(), s->pixels.end(), 0);
  RepaintWindow(engine);
}

void RepaintWindow(Engine& engine) {
  const Surface& frame = engine.stage.displayFrame;
  if (frame.width == 0) return;
  engine.platform.window.Present(frame.View(), Rect{0, 0, frame.width - 1, frame.height - 1});
}

}  // namespace korv
