#include "graphics/effect_steps.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend_rows.h"
#include "graphics/blend_table.h"
#include "graphics/blit.h"

namespace korv {

void CopyRect(const Surface& from, Surface& to, const Rect& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  const std::size_t bytes = std::size_t(r.right - r.left) * 3;
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(to.RowFromTop(y) + r.left * 3, from.RowFromTop(y) + r.left * 3, bytes);
}

void CrossFadeStep(const Surface& display, const Surface& work, Surface& scratch, const Rect& r,
                   int a, int parity) {
  const int bytes = (r.right - r.left) * 3;
  // From the bottom row up: the rows are stored bottom-up, so the addresses rise.
  for (int y = r.bottom - 1; y >= r.top; --y)
    BlendRowAlternate(work.RowFromTop(y) + r.left * 3, display.RowFromTop(y) + r.left * 3,
                      scratch.RowFromTop(y) + r.left * 3, bytes, a, parity);
}

void TileMask(Surface& mask, Surface& target) {
  const TransparencyMode mode = mask.transparency;
  const std::int32_t alpha = mask.alpha;
  mask.transparency = TransparencyMode::kCopy;
  mask.alpha = -1;
  const int w = mask.VisibleCellWidth(), h = mask.height;
  if (w > 0 && h > 0)
    for (int y = 0; y < target.height; y += h)
      for (int x = 0; x < target.width; x += w) BlitSprite(mask, target, std::nullopt, x, y);
  mask.transparency = mode;
  mask.alpha = alpha;
}

void HardMaskStep(const Surface& work, Surface& display, Surface& mask, const Rect& r, int t) {
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* w = work.RowFromTop(y);
    std::uint8_t* d = display.RowFromTop(y);
    std::uint8_t* m = mask.RowFromTop(y);
    for (int x = r.left; x < r.right; ++x) {
      std::uint8_t& value = m[x * 3];
      if (value > t || value == 255) continue;
      std::memcpy(d + x * 3, w + x * 3, 3);
      value = 255;
    }
  }
}

// The blend weight of a pixel is k clamped to 0 … 255: 0 keeps the old colour, 255 gives
// the new one, so every pixel goes through one whole-row blend. A pixel once done keeps
// k > 254 because t never falls within a run, so it needs no flag of its own.
void SoftMaskStep(const Surface& work, const Surface& old, Surface& display, const Surface& mask,
                  const Rect& r, int t) {
  const int bytes = (r.right - r.left) * 3;
  for (int y = r.bottom - 1; y >= r.top; --y)  // rising addresses, as CrossFadeStep
    BlendRowSoftMask(work.RowFromTop(y) + r.left * 3, mask.RowFromTop(y) + r.left * 3, t,
                     old.RowFromTop(y) + r.left * 3, display.RowFromTop(y) + r.left * 3, bytes);
}

void SpreadMaskValue(Surface& mask) {
  for (int y = 0; y < mask.height; ++y) {
    std::uint8_t* row = mask.RowFromTop(y);
    for (int x = 0; x < mask.width; ++x) row[x * 3 + 1] = row[x * 3 + 2] = row[x * 3];
  }
}

void MosaicStep(const Surface& from, Surface& display, int size) {
  const int w = display.width, h = display.height;
  for (int bottom = h - 1; bottom >= 0; bottom -= size) {
    const int top = std::max(0, bottom - size + 1);
    const std::uint8_t* source = from.RowFromTop(bottom);
    for (int left = 0; left < w; left += size) {
      const int right = std::min(w - 1, left + size - 1);
      const std::uint8_t* colour = source + left * 3;
      for (int y = top; y <= bottom; ++y) {
        std::uint8_t* d = display.RowFromTop(y);
        for (int x = left; x <= right; ++x) std::memcpy(d + x * 3, colour, 3);
      }
    }
  }
}

}  // namespace korv
