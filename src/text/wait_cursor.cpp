/*
 * Draws the wait cursor's cells into the display frame and keeps the pixels under them, so that
 * the cursor can be taken away again without repainting the stage. A wait saves the background
 * first, then shows the first cell, animates on its passes and restores at the end. Copying and
 * presenting both use the rectangle that the saved background defines, so without one they do
 * nothing. The position, the pictures and the background are shared through engine.waits.
 */
#include "text/wait_cursor.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/blit.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/surface.h"

namespace korv {
namespace {

// The screen rectangle the cursor background covers, clipped to the frame; false when
// nothing of it is on screen.
bool BackgroundRect(const Engine& engine, Rect& rect) {
  const Waits& waits = engine.waits;
  const Surface& frame = engine.stage.displayFrame;
  const Surface& saved = waits.cursorBackground;
  if (!frame.HasPixels() || !saved.HasPixels()) return false;
  // The sums below are made in 64 bits, as a position near the limit would overflow an int. With
  // cursorX at -5 and a background 20 wide, columns 0 to 14 are covered; the right edge is
  // exclusive.
  rect.left = std::max(waits.cursorX, 0);
  rect.top = std::max(waits.cursorY, 0);
  rect.right = std::min<std::int64_t>(std::int64_t{waits.cursorX} + saved.width, frame.width);
  rect.bottom = std::min<std::int64_t>(std::int64_t{waits.cursorY} + saved.height, frame.height);
  return rect.left < rect.right && rect.top < rect.bottom;
}

// Copies the rectangle between the frame and the background (the background's pixel (0, 0)
// lies at the cursor position).
void CopyBackground(Engine& engine, bool toFrame) {
  Rect rect;
  if (!BackgroundRect(engine, rect)) return;
  Surface& frame = engine.stage.displayFrame;
  Surface& saved = engine.waits.cursorBackground;
  const std::size_t bytes = static_cast<std::size_t>(rect.right - rect.left) * 3;
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* screen = frame.RowFromTop(y) + rect.left * 3;
    // A pixel takes three bytes. When cursorX is -5, column 0 of the frame pairs with column 5 of
    // the background.
    std::uint8_t* copy =
        saved.RowFromTop(y - engine.waits.cursorY) + (rect.left - engine.waits.cursorX) * 3;
    if (toFrame)
      std::memcpy(screen, copy, bytes);
    else
      std::memcpy(copy, screen, bytes);
  }
}

void PresentBackgroundRect(Engine& engine) {
  Rect rect;
  if (BackgroundRect(engine, rect)) PresentDisplayFrame(engine, rect);
}

}  // namespace

Surface* WaitCursorOf(Engine& engine, int kind) {
  if (kind != 1 && kind != 2) return nullptr;
  Surface& cursor = engine.waits.cursors[kind - 1];
  if (!cursor.HasPixels() || cursor.VisibleCellWidth() <= 0) return nullptr;
  return &cursor;
}

void SaveCursorBackground(Engine& engine, const Surface& cursor) {
  Surface& saved = engine.waits.cursorBackground;
  if (!MakeBlankSurface(saved, cursor.VisibleCellWidth() + 1, cursor.height + 1)) return;
  CopyBackground(engine, false);
}

void RestoreCursorBackground(Engine& engine) {
  // The order matters: the rectangle to present is worked out from the background, so the
  // background must be emptied last.
  CopyBackground(engine, true);
  PresentBackgroundRect(engine);
  EmptySurface(engine.waits.cursorBackground);
}

void ShowWaitCursor(Engine& engine, Surface& cursor) {
  if (cursor.cellCount <= 1) return;
  cursor.cell = 0;
  cursor.animStep = 1;
  cursor.animStart = engine.platform.clock.NowMs();
  BlitSprite(cursor, engine.stage.displayFrame, std::nullopt, engine.waits.cursorX,
             engine.waits.cursorY);
  PresentBackgroundRect(engine);
}

void AnimateWaitCursor(Engine& engine, Surface& cursor) {
  if (cursor.cellCount <= 1) return;
  if (!AdvanceCell(cursor, engine.platform.clock.NowMs())) return;
  // Without this the previous cell would show through wherever the new one is transparent.
  CopyBackground(engine, true);
  BlitSprite(cursor, engine.stage.displayFrame, std::nullopt, engine.waits.cursorX,
             engine.waits.cursorY);
  PresentBackgroundRect(engine);
}

void LoadDefaultWaitCursors(Engine& engine) {
  BuiltInPictureLoads builtIn(engine);
  for (int i = 0; i < 2; ++i) {
    Surface& cursor = engine.waits.cursors[i];
    cursor.tag.clear();  // loaded afresh at every reset
    if (!LoadTaggedImage(engine, cursor, kDefaultCursorTags[i])) EmptySurface(cursor);
    // A missing picture comes back as a tiny black stand-in: no cursor is better.
    if (cursor.VisibleCellWidth() <= 0) EmptySurface(cursor);
  }
}

}  // namespace korv
