// Reads a cursor (or icon) file: a directory of pictures, each a device-independent bitmap
// of colour followed by a one-bit transparency mask. The picture nearest the usual pointer
// size is taken.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace korv {

struct CursorImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;             // from the top-left corner
  std::vector<std::uint8_t> colour;   // blue-green-red, bottom-up rows of `stride` bytes
  std::vector<std::uint8_t> opacity;  // bottom-up rows of `width` bytes, 0 clear, 255 opaque
  int stride = 0;

  FrameView View() const { return FrameView{colour.data(), width, height, stride}; }
};

// Nothing when the bytes are not a cursor this reader knows (compressed or PNG pictures,
// animated cursors) or are cut short.
std::optional<CursorImage> ReadCursorFile(std::span<const std::uint8_t> bytes);

}  // namespace korv
