#include "graphics/surface.h"

namespace korv {

Surface MakeBlankSurface(int width, int height) {
  Surface surface;
  surface.width = width;
  surface.height = height;
  surface.bitsPerPixel = 24;
  surface.stride = (width * 3 + 3) & ~3;
  surface.pixels.assign(static_cast<std::size_t>(surface.stride) * height, 0);
  return surface;
}

}  // namespace korv
