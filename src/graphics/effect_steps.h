// The pixel work of one step of the timed transitions, apart from their pacing so that
// tests can hold each step against a plain reference.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "platform/platform.h"

namespace korv {

// Cross-fade: scratch = [a][work] + [255 − a][display] for the bytes of each rectangle row
// whose offset from the row's first byte has the parity given.
void CrossFadeStep(const Surface& display, const Surface& work, Surface& scratch, const Rect& rect,
                   int a, int parity);

// Tiles the mask picture's current cell (as an opaque picture) over the whole target.
void TileMask(Surface& mask, Surface& target);

// Hard mask: pixels whose mask blue byte is ≤ t are copied from work to display and their
// mask set to 255.
void HardMaskStep(const Surface& work, Surface& display, Surface& mask, const Rect& rect, int t);

// Soft mask: with k = t − m, pixels become new (k > 254), a blend [k][new] + [255 − k][old]
// (0 < k ≤ 254), or stay old; `old` is a copy of the display frame from before the fade.
// Every byte of a mask pixel holds its value (SpreadMaskValue) and t never falls between
// the steps of one fade.
void SoftMaskStep(const Surface& work, const Surface& old, Surface& display, const Surface& mask,
                  const Rect& rect, int t);
// Copies each mask pixel's blue byte (its value) into its green and red bytes.
void SpreadMaskValue(Surface& mask);

// Blocks of `size` anchored at the bottom-left corner, each filled with `from`'s colour at
// its bottom-left pixel.
void MosaicStep(const Surface& from, Surface& display, int size);

// Copies a rectangle between two same-sized 24-bit Surfaces.
void CopyRect(const Surface& from, Surface& to, const Rect& rect);

}  // namespace korv
