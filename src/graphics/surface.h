// The one picture type: an off-screen bitmap with bottom-up rows padded to 4 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace korv {

struct Surface {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  int stride = 0;  // bytes per row
  std::vector<std::uint8_t> pixels;

  FrameView View() const { return FrameView{pixels.data(), width, height, stride}; }
};

// A 24-bit blue-green-red Surface filled with black.
Surface MakeBlankSurface(int width, int height);

}  // namespace korv
