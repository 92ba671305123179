// One glyph blended into the DisplayFrame (and the text layer), the shadows, and the copy of
// drawn areas to the window.
#pragma once

#include <array>
#include <string_view>

#include "text/glyphs.h"
#include "text/message_window.h"

namespace korv {

struct Engine;

enum class GlyphShadow {
  kNone,
  kRight,   // the pixel right of each glyph pixel, darkened as the glyph is written
  kOffset,  // a darkened copy of the glyph at (dx, dy), under it
  kRuby,    // pixels right of strong ruby pixels fall to a quarter
};

struct GlyphPlacement {
  int x = 0, y = 0;  // top-left pixel of the glyph
  std::array<int, 3> rgb{255, 255, 255};
  GlyphShadow shadow = GlyphShadow::kNone;
  int dx = 0, dy = 0;  // kOffset
  bool record = true;  // also into the TextLayer and CoverageMap
};

// Blends the coverage into the frame (24-bit, screen-sized) at the placement; every write
// is clipped to the frame.
void BlendGlyph(Engine& engine, Surface& frame, const GlyphCoverage& glyph,
                const GlyphPlacement& at);

// The shadow a message-window glyph gets from the window's settings.
GlyphShadow WindowShadow(const MessageWindow& window);

// The message face and size of the current page (vertical: the rotated face).
GlyphStyle MessageStyle(const MessageWindow& window);
// The same, into a style kept by the caller.
void SetMessageStyle(const MessageWindow& window, GlyphStyle& style);
// The ruby glyph size: −1 or 0 mean half the message font.
int RubyWidth(const MessageWindow& window);
int RubyHeight(const MessageWindow& window);

// Copies an area of the DisplayFrame to the window (clipped; nothing when empty).
void PresentArea(Engine& engine, int x, int y, int width, int height);
// Copies the window rectangle.
void PresentWindowRect(Engine& engine);

// Makes the TextLayer and CoverageMap screen-sized and clears them.
void ClearTextLayer(Engine& engine);
// Writes the glyphs BlendGlyph held back into the TextLayer and CoverageMap; every reader of
// the two calls it first.
void FlushTextLayer(MessageWindow& window);
// Drops them (the two are about to be overwritten or cleared).
void ClearHeldGlyphs(MessageWindow& window);

// The colour as red, green, blue.
std::array<int, 3> ColourChannels(std::int32_t colour);

}  // namespace korv
