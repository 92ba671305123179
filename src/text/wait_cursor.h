// The animated wait cursor of the click and page waits, drawn straight into the
// DisplayFrame over a saved copy of what lies under it.
#pragma once

namespace korv {

struct Engine;
struct Surface;

// The pictures of the click-wait (0) and page-wait (1) cursors when the game gives none.
inline constexpr const char* kDefaultCursorTags[2] = {":l/3,160,2;cursor0.bmp",
                                                      ":l/3,160,2;cursor1.bmp"};

// The cursor of a wait kind (1 click, 2 page); nullptr for kind 0 or a cursor that cannot
// be shown (no picture, or cells narrower than a pixel).
Surface* WaitCursorOf(Engine& engine, int kind);

// Copies the DisplayFrame under the cursor into the cursor background.
void SaveCursorBackground(Engine& engine, const Surface& cursor);
// Puts the cursor background back into the DisplayFrame and onto the window.
void RestoreCursorBackground(Engine& engine);
// Draws the cursor's first cell and starts its animation there, as a wait begins; a
// single-cell cursor is never drawn.
void ShowWaitCursor(Engine& engine, Surface& cursor);
// Advances the cursor's cell when it is due and draws it; a single-cell cursor is never drawn.
void AnimateWaitCursor(Engine& engine, Surface& cursor);

// Loads the two default cursors; a missing picture leaves that cursor empty.
void LoadDefaultWaitCursors(Engine& engine);

}  // namespace korv
