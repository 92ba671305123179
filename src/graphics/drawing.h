// Drawing straight into the DisplayFrame, around the stage composition.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;
struct Surface;

// The DisplayFrame drawing shared by the drawing commands and the plug-in exports.
void ClearDisplayFrame(Engine& engine);
void FillDisplayFrame(Engine& engine, std::int32_t red, std::int32_t green, std::int32_t blue);
// The background copied in at the top-left corner.
void DrawBackground(Engine& engine);
// The background as one opaque cell, scaled and rotated, centred at (x, y).
void DrawBackgroundTransformed(Engine& engine, int x, int y, int scaleX, int scaleY, int angle);
// Sprite n's cell and alpha (both clamped) stored in it, then drawn with its top-left corner
// at (x, y). False for sprites outside the table, which draw nothing.
bool DrawSpriteAt(Engine& engine, std::int32_t n, std::int32_t cell, std::int32_t alpha, int x,
                  int y);
// Sprite n's cell (clamped, kept) drawn scaled and rotated into the DisplayFrame with the
// alpha (clamped), which is put back afterwards. False for sprites outside the table.
bool DrawSpriteTransformed(Engine& engine, std::int32_t n, std::int32_t cell, std::int32_t alpha,
                           int x, int y, int scaleX, int scaleY, int angle);

// The source's current cell through the linear map (a, b, c, d in thousandths) centred at
// (x, y), with the inverse map stepped in 16.16 fixed point. Alpha-layout pictures blend
// through their mask; others draw opaque at their full cell width, skipping key pixels.
// The source's transparency is never changed.
void DrawLinearMapped(Surface& source, Surface& target, int x, int y, std::int32_t alpha,
                      std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

}  // namespace korv
