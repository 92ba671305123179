// The one picture type: an off-screen bitmap with bottom-up rows padded to 4 bytes, and the
// tag, transparency, cells and animation of the picture it was loaded from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korv {

enum class TransparencyMode : std::int32_t {
  kLeftUp = 0,    // pixels equal to the top-left pixel are transparent
  kAlpha = 1,     // each cell is a colour half and a mask half (blue byte: 255 = transparent)
  kKey = 2,       // a key colour (24-bit) or a key palette index (8-bit)
  kCopy = 3,      // opaque
  kRightUp = 4,   // pixels equal to the top-right pixel are transparent
};

enum class AnimationMode : std::int32_t { kLoop = 0, kOnce = 1, kBounce = 2, kNone = 3 };

// An interval that never advances the cell.
inline constexpr std::int32_t kNoAdvance = 0xFFFFFF;
// The longest tag a Surface remembers (the rest of a 512-byte field is its terminator).
inline constexpr std::size_t kMaxTagLength = 511;

struct Surface {
  std::string tag;  // the image tag last loaded; empty for pictures made otherwise
  std::uint32_t animStart = 0;
  std::int32_t animStep = 1;
  std::int32_t keyRed = 0, keyGreen = 0, keyBlue = 0;
  std::int32_t keyIndex = 0;
  bool isText = false;
  TransparencyMode transparency = TransparencyMode::kCopy;
  std::int32_t alpha = -1;  // −1: drawn without blending
  std::int32_t cell = 0;
  std::int32_t cellCount = 1;
  std::int32_t interval = 0;  // −1: cellIntervals holds one time per cell
  std::vector<std::int32_t> cellIntervals;
  AnimationMode animMode = AnimationMode::kLoop;

  // The bitmap: no pixels while empty.
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;  // 1, 4, 8, 16, 24 or 32 as delivered; 24 for engine-made pictures
  int stride = 0;         // bytes per row
  int compression = 0;    // the bitmap file's compression field (pixels zero unless 0)
  std::vector<std::uint8_t> palette;  // 4 bytes an entry: blue, green, red, 0
  std::vector<std::uint8_t> pixels;   // rows bottom-up

  bool HasPixels() const { return width > 0 && height > 0 && !pixels.empty(); }
  int PaletteCount() const { return static_cast<int>(palette.size() / 4); }
  // Cell width, and the visible part of it (half in the alpha layout).
  int CellWidth() const { return cellCount > 0 ? width / cellCount : width; }
  int VisibleCellWidth() const {
    return transparency == TransparencyMode::kAlpha ? CellWidth() / 2 : CellWidth();
  }
  // Pixel row y counted from the top.
  std::uint8_t* RowFromTop(int y) {
    return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  const std::uint8_t* RowFromTop(int y) const {
    return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  FrameView View() const { return FrameView{pixels.data(), width, height, stride}; }
};

// ((bitsPerPixel × width + 31) / 32) × 4.
int SurfaceStride(int width, int bitsPerPixel);
// Whether a picture of that size may be made: sides up to 32767 and at most 256 MiB of
// pixels, so lying headers cannot ask for more memory than any real picture needs.
bool SurfaceSizeAllowed(int width, int height, int bitsPerPixel);

// Empties the Surface and gives it zero-filled pixels of that size; the tag stays empty.
// False (and an empty Surface) when the size is not allowed.
bool MakeBlankSurface(Surface& surface, int width, int height, int bitsPerPixel = 24);
// A 24-bit blue-green-red Surface filled with black.
Surface MakeBlankSurface(int width, int height);

// Releases the pixels and palette and clears the tag; the other fields stay.
void EmptySurface(Surface& surface);
// Empties the Surface and applies the values of a fresh load.
void ResetSurface(Surface& surface);

}  // namespace korv
