// Buttons: the table and its hit test, the hover display, display programs and the button
// wait.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "buttons/buttons_state.h"

namespace korv {

struct Engine;

// The game-start reset: no buttons, no picture, the settings as btndef leaves them, text
// buttons off.
void ResetButtons(Engine& engine);
// btndef's part without the picture: the table emptied, every wait setting back to its
// default, text buttons on.
void ClearButtonTable(Engine& engine);

// Appends a button; the 512th stops the script.
void AddButton(Engine& engine, const Button& button);

// What the pointer is over: a table entry, a text button (an index into the page's links),
// or nothing.
struct ButtonHit {
  int entry = -1;
  int link = -1;
  bool Any() const { return entry >= 0 || link >= 0; }
  bool operator==(const ButtonHit&) const = default;
};
// Which table entries may lie under each 32 × 32 block of the screen, so a pointer move
// tests a few entries, not the whole table. Built when a wait begins (the table cannot change
// inside it).
struct ButtonGrid {
  static constexpr int kBlock = 32;
  int columns = 0, rows = 0;
  std::vector<std::vector<int>> blocks;  // entry indices in table order
};
void BuildButtonGrid(const Engine& engine, ButtonGrid& grid);
ButtonHit HitTest(Engine& engine, int x, int y, bool withTextButtons,
                  const ButtonGrid* grid = nullptr);
// The id of what was hit (0 for nothing).
std::int32_t HitId(const Engine& engine, const ButtonHit& hit);

// Whether the sprite's current cell is transparent at (x, y) of the cell; outside the
// picture counts as transparent.
bool SpritePixelTransparent(const SpriteSlot& slot, int x, int y);

// The screen rectangles of a text button (one or two lines); the second may be empty.
void LinkRects(const Engine& engine, const TextLink& link, Rect& first, Rect& second);

// Runs a display program (items C, C range, M, P, S); a bad program stops the script.
void RunDisplayProgram(Engine& engine, std::string_view program);

// Hover display: the old hover put back, the new one shown.
void ShowHover(Engine& engine, const ButtonHit& from, const ButtonHit& to, bool withTextButtons);
// Before a wait: every button in its normal look, composed and shown.
void ShowButtonsNormal(Engine& engine, bool withTextButtons);
// Draws a text button in the normal (false) or highlighted link colour.
void DrawLink(Engine& engine, const TextLink& link, bool highlighted);
// Composes the dirty rectangle and shows it at once (nothing when it is empty).
void ShowDirty(Engine& engine);

// The button wait; returns the id or code it ends with.
std::int32_t ButtonWait(Engine& engine, bool textMode, bool selectMode);

}  // namespace korv
