// DrawTextAt: the string drawer of buttons, selections and in-picture dialogs.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/compose.h"
#include "graphics/stage.h"
#include "script/lead_byte.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/message_window.h"

namespace korv {
namespace {

struct Metrics {
  int fontWidth, fontHeight, pitchX, pitchY;
  bool bold, shadow;
};

// Copies the part of the area that lies inside the target, three bytes a pixel: x = -5 with w = 20
// copies columns 0 to 14. Frames of different sizes and empty areas copy nothing, and the 64-bit
// sums keep a far x from overflowing.
void CopyArea(const Surface& from, Surface& to, int x, int y, int w, int h) {
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min<std::int64_t>(std::int64_t{x} + w, to.width);
  const int bottom = std::min<std::int64_t>(std::int64_t{y} + h, to.height);
  if (left >= right || top >= bottom || from.width != to.width || from.height != to.height) return;
  for (int row = top; row < bottom; ++row)
    std::memcpy(to.RowFromTop(row) + left * 3, from.RowFromTop(row) + left * 3,
                std::size_t(right - left) * 3);
}

// Composes the screen with drawInComposition off, tints it in place and shows it. The tinted
// picture stays in workFrame, where DrawTextAt fetches the background of each menu cell, and
// menuWindowShown keeps the next call from composing and tinting again.
void ShowMenuScreen(Engine& engine) {
  MessageWindow& w = engine.text;
  const bool shown = w.drawInComposition;
  w.drawInComposition = false;
  ComposeFrame(engine);
  w.drawInComposition = shown;
  Surface& work = engine.stage.workFrame;
  const std::int32_t colour = w.menuWindow.colour;
  if ((colour & 0xFFFFFF) != 0xFFFFFF) {
    const std::array<int, 3> rgb = ColourChannels(colour);
    for (int y = 0; y < work.height; ++y) {
      std::uint8_t* p = work.RowFromTop(y);
      for (int x = 0; x < work.width; ++x, p += 3) {
        // Pixels are stored blue first, so the channels are taken in reverse.
        p[0] = kBlendTable.entries[rgb[2]][p[0]];
        p[1] = kBlendTable.entries[rgb[1]][p[1]];
        p[2] = kBlendTable.entries[rgb[0]][p[2]];
      }
    }
  }
  CopyArea(work, engine.stage.displayFrame, 0, 0, work.width, work.height);
  PresentArea(engine, 0, 0, work.width, work.height);
  w.menuWindowShown = true;
}

}  // namespace

void DrawTextAt(Engine& engine, std::string_view text, int& column, int& row, std::int32_t colour) {
  MessageWindow& w = engine.text;
  Stage& stage = engine.stage;
  if (!stage.displayFrame.HasPixels()) return;
  const bool menu = w.menuWindowMode;
  if (menu && !w.menuWindowShown) ShowMenuScreen(engine);
  const Metrics m =
      menu ? Metrics{w.menuWindow.fontWidth, w.menuWindow.fontHeight, w.menuWindow.pitchX,
                     w.menuWindow.pitchY,    w.menuWindow.bold,       w.menuWindow.shadow}
           : Metrics{w.fontWidth, w.fontHeight, w.pitchX, w.pitchY, w.bold, w.shadow};
  Rect clip = WholeScreen(engine);
  if (!menu && !WindowRect(engine, clip)) clip = Rect{};
  // Zero and above count cells from the text origin, below zero is a negated pixel position: with
  // pitchX 26 and textLeft 8, column 3 gives 86 and column -120 gives 120.
  int x = column >= 0 ? column * m.pitchX + w.textLeft : -column;
  const int y = row >= 0 ? row * m.pitchY + w.textTop : -row;
  const int style = w.mojiType;
  GlyphStyle glyphStyle;
  glyphStyle.face = w.faceName;
  glyphStyle.width = m.fontWidth;
  glyphStyle.height = m.fontHeight;
  glyphStyle.bold = m.bold;
  glyphStyle.supersampled = style != 1;
  const std::array<int, 3> rgb = ColourChannels(colour);
  const int grow = style == 2 ? 2 : 0;
  bool moved = false;
  for (std::size_t i = 0; i < text.size();) {
    // Blanks take no room, so "a b" is drawn like "ab"; text of blanks alone leaves the cursor
    // where it was.
    if (text[i] == '\t' || text[i] == ' ') {
      ++i;
      continue;
    }
    const std::string_view cell = text.substr(i, CellBytes(text, i));
    i += cell.size();
    const int cx = x;
    x += m.pitchX;
    moved = true;
    const std::int64_t right = std::int64_t{cx} + m.fontWidth + grow,
                       bottom = std::int64_t{y} + m.fontHeight + grow;
    // A cell that would cross the clip is dropped whole, but x has already moved on, so the cells
    // after it keep their places.
    if (cx < clip.left || y < clip.top || right > clip.right || bottom > clip.bottom) continue;
    const int cw = m.fontWidth + grow + 1, ch = m.fontHeight + grow + 1;
    // The background is laid down afresh before the glyph, so drawing over old text replaces it. A
    // menu must not recompose here, as that would lose the tint kept in workFrame.
    if (!menu) ComposeFrame(engine, Rect{cx, y, cx + cw, y + ch});
    CopyArea(stage.workFrame, stage.displayFrame, cx, y, cw, ch);
    const GlyphCoverage glyph = CellCoverage(engine, glyphStyle, cell);
    GlyphPlacement at;
    at.x = cx;
    at.y = y;
    at.rgb = rgb;
    at.record = style == 0;
    if (style == 2) {
      at.record = false;
      at.rgb = {0, 0, 0};
      // Black copies go above, left, right and below the centre at (1, 1), and the coloured glyph
      // follows on top. The offsets reach 2, which is what grow adds to the cell.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) {
        at.x = cx + dx;
        at.y = y + dy;
        BlendGlyph(engine, stage.displayFrame, glyph, at);
      }
      at.x = cx + 1;
      at.y = y + 1;
      at.rgb = rgb;
    } else if (style == 0 && m.shadow) {
      at.shadow = w.shadowOffset.set ? GlyphShadow::kOffset : GlyphShadow::kRight;
      at.dx = w.shadowOffset.dx;
      at.dy = w.shadowOffset.dy;
    }
    BlendGlyph(engine, stage.displayFrame, glyph, at);
    PresentArea(engine, cx, y, cw, ch);
  }
  // The caller's cursor moves on like a line of text.
  if (moved) {
    // Row -100 with pitchY 30 becomes -130, which is pixel 130. Column 0 means the text origin,
    // even after a call that gave a pixel column.
    column = 0;
    if (row >= 0)
      ++row;
    else
      row -= m.pitchY;
  }
}

}  // namespace korv
