#include "graphics/surface.h"

namespace korv {

int SurfaceStride(int width, int bitsPerPixel) {
  return static_cast<int>((static_cast<std::int64_t>(bitsPerPixel) * width + 31) / 32 * 4);
}

bool SurfaceSizeAllowed(int width, int height, int bitsPerPixel) {
  constexpr int kMaxSide = 32767;
  constexpr std::int64_t kMaxBytes = std::int64_t{256} << 20;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (bitsPerPixel <= 0 || bitsPerPixel > 32) return false;
  return static_cast<std::int64_t>(SurfaceStride(width, bitsPerPixel)) * height <= kMaxBytes;
}

bool MakeBlankSurface(Surface& surface, int width, int height, int bitsPerPixel) {
  EmptySurface(surface);
  if (!SurfaceSizeAllowed(width, height, bitsPerPixel)) return false;
  surface.width = width;
  surface.height = height;
  surface.bitsPerPixel = bitsPerPixel;
  surface.stride = SurfaceStride(width, bitsPerPixel);
  surface.compression = 0;
  surface.pixels.assign(static_cast<std::size_t>(surface.stride) * height, 0);
  return true;
}

Surface MakeBlankSurface(int width, int height) {
  Surface surface;
  MakeBlankSurface(surface, width, height, 24);
  return surface;
}

void EmptySurface(Surface& surface) {
  surface.tag.clear();
  surface.width = surface.height = surface.stride = 0;
  surface.bitsPerPixel = 24;
  surface.compression = 0;
  surface.palette.clear();
  surface.pixels.clear();
  surface.pixels.shrink_to_fit();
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
