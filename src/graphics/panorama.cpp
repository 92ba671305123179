// panoramatest: the composed screen warped column by column, shown on the window only.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/graphics_commands.h"
#include "graphics/present.h"
#include "graphics/resample.h"
#include "graphics/surface.h"

namespace korv {

void cmd_panoramatest(Engine& engine) {
  ComposeFrame(engine);
  Surface& work = engine.stage.workFrame;
  if (!work.HasPixels() || work.bitsPerPixel != 24) return;
  const int w = work.width, h = work.height;
  Surface column;
  if (!MakeBlankSurface(column, 1, h, 24)) return;
  for (int x = 0; x < w; ++x) {
    const double bend = (1 - std::cos((x - w / 2) * 3.14 / w)) * w * 0.041666666666666664;
    // At least one row is kept whatever the screen's shape.
    const int e = std::min(int(std::fabs(std::trunc(bend))), (h - 1) / 2);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* p = work.RowFromTop(y) + std::size_t(x) * 3;
      std::copy(p, p + 3, column.RowFromTop(y));
    }
    Resample(column, Rect{0, e, 1, h - e}, work, Rect{x, 0, x + 1, h});
  }
  PresentFrame(engine, work, Rect{0, 0, w, h});
}

}  // namespace korv
