// The hover display: what a button looks like while the pointer is over it, and the normal
// look every button gets as a wait begins.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "buttons/buttons.h"
#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "platform/row_copy.h"
#include "text/message_window.h"

namespace korv {
namespace {

// Copies a rectangle between two 24-bit pictures, clipped to both as they are now.
void CopyRect(const PixelBuffer& from, int fromX, int fromY, PixelBuffer& to, int toX, int toY,
              int width, int height) {
  // Offsets below count 3 bytes to a pixel, so a picture of another depth, or one without pixels,
  // leaves the target unchanged.
  if (!from.HasPixels() || !to.HasPixels() || from.bitsPerPixel != 24 || to.bitsPerPixel != 24)
    return;
  // Working in 64 bits keeps the negations and sums below from overflowing, whatever coordinates a
  // script gave the button.
  std::int64_t fx = fromX, fy = fromY, tx = toX, ty = toY, w = width, h = height;
  const auto clipStart = [&](std::int64_t& a, std::int64_t& b) {
    // Both starts move by the same cut, so source and target stay aligned. With fx = -5, tx = -2
    // and w = 10 the cut is 5, which leaves fx = 0, tx = 3 and w = 5.
    const std::int64_t cut = std::max<std::int64_t>({0, -a, -b});
    a += cut, b += cut, w -= cut;
  };
  clipStart(fx, tx);
  const std::int64_t cutY = std::max<std::int64_t>({0, -fy, -ty});
  fy += cutY, ty += cutY, h -= cutY;
  // Both starts are at least 0 by now, so what remains to the right of each bounds the width; a
  // start beyond the edge makes it negative and ends the copy below.
  w = std::min({w, from.width - fx, to.width - tx});
  h = std::min({h, from.height - fy, to.height - ty});
  if (w <= 0 || h <= 0) return;
  for (std::int64_t row = 0; row < h; ++row)
    CopyRowBytes(to.RowFromTop(static_cast<int>(ty + row)) + tx * 3,
                 from.RowFromTop(static_cast<int>(fy + row)) + fx * 3,
                 static_cast<std::size_t>(w) * 3);
}

// Right and bottom are exclusive: x = 10 with width 30 ends at 40. The sum is made in 64 bits and
// saturated, so an extreme position cannot wrap to the other side.
Rect BoxOf(const Button& b) {
  const auto end = [](int a, int size) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + size, INT32_MIN, INT32_MAX));
  };
  return Rect{b.x, b.y, end(b.x, b.width), end(b.y, b.height)};
}

void PresentClipped(Engine& engine, Rect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, ScreenWidth(engine));
  r.bottom = std::min(r.bottom, ScreenHeight(engine));
  if (!r.Empty()) PresentDisplayFrame(engine, r);
}

// DrawTextAt's position for screen pixels: negative values are pixels, 0 and up cells.
bool TextPosition(const Engine& engine, int x, int y, int& column, int& row) {
  // A pixel position is passed negated, so 120 becomes -120. Pixel 0 has no negative form and can
  // be given only as cell 0, which works when the text origin lies there too. Other values return
  // false and the caller draws nothing.
  const auto axis = [](int v, int origin, int& out) {
    if (v > 0)
      out = -v;
    else if (v == origin)
      out = 0;
    else
      return false;
    return true;
  };
  return axis(x, engine.text.textLeft, column) && axis(y, engine.text.textTop, row);
}

// A number out of range or a slot with an empty tag gives null. SetSpriteCell indexes the slots
// unchecked, so its callers ask here first.
SpriteSlot* SpriteOf(Engine& engine, const Button& b) {
  if (b.sprite < 0 || b.sprite >= kSpriteCount) return nullptr;
  SpriteSlot& slot = engine.stage.sprites[b.sprite];
  return slot.tag.empty() ? nullptr : &slot;
}

void SetSpriteCell(Engine& engine, int n, int cell) {
  SpriteSlot& slot = engine.stage.sprites[n];
  // A sprite with a single cell, or none counted, gets cell 0 even when the hover asks for cell 1.
  const int wanted = std::clamp(cell, 0, std::max(slot.surface.cellCount, 1) - 1);
  // A hidden sprite goes on even when its cell is right, because it must still become visible and
  // be marked dirty.
  if (slot.visible && slot.surface.cell == wanted) return;
  slot.surface.cell = wanted;
  slot.visible = true;
  AddSpriteDirty(engine, n);
}

void DrawCustomItem(Engine& engine, const Button& b, bool highlighted) {
  const auto& items = engine.selection.customTexts;
  if (b.item < 0 || b.item >= static_cast<int>(items.size())) return;
  int column = 0, row = 0;
  if (!TextPosition(engine, b.x, b.y, column, row)) return;
  DrawTextAt(engine, items[b.item], column, row,
             engine.selection.settings.colours[highlighted ? 1 : 0]);
}

// The first entry with this id wins. The result points into linkPrograms, so it holds only as long
// as that list is unchanged.
const std::string* LinkProgram(const Engine& engine, std::int32_t id) {
  for (const auto& [linkId, program] : engine.buttons.linkPrograms)
    if (linkId == id) return &program;
  return nullptr;
}

// An extended button counts even when its own program is empty.
bool AnyPrograms(const Engine& engine) {
  if (!engine.buttons.linkPrograms.empty()) return true;
  return std::any_of(engine.buttons.table.begin(), engine.buttons.table.end(),
                     [](const Button& b) { return b.kind == ButtonKind::kExtended; });
}

void RunDefaultProgram(Engine& engine) {
  if (!engine.buttons.wait.defaultProgram.empty())
    RunDisplayProgram(engine, engine.buttons.wait.defaultProgram);
}

void ShowEntry(Engine& engine, const Button& b, bool hovered) {
  switch (b.kind) {
    case ButtonKind::kArea: {
      // Area buttons bypass the dirty area: their pixels go straight into the display frame and
      // are presented at once. Leaving one restores its box from the work frame, which the hover
      // never wrote to.
      Stage& stage = engine.stage;
      if (hovered)
        CopyRect(stage.buttonPicture, b.sourceX, b.sourceY, stage.displayFrame, b.x, b.y, b.width,
                 b.height);
      else
        CopyRect(stage.workFrame, b.x, b.y, stage.displayFrame, b.x, b.y, b.width, b.height);
      PresentClipped(engine, BoxOf(b));
      break;
    }
    case ButtonKind::kSprite:
      if (SpriteOf(engine, b) != nullptr) SetSpriteCell(engine, b.sprite, hovered ? 1 : 0);
      ShowDirty(engine);
      break;
    case ButtonKind::kExtended: {
      if (SpriteSlot* slot = SpriteOf(engine, b)) {
        const bool cells = slot->surface.cellCount > 1;
        SetSpriteCell(engine, b.sprite, hovered && cells ? 1 : 0);
      }
      // The default program runs first, so the button's own program has the last word on anything
      // both set. On leaving, the default runs alone. One ShowDirty then shows the sprite cell and
      // both programs in a single step.
      RunDefaultProgram(engine);
      if (hovered && !b.program.empty()) RunDisplayProgram(engine, b.program);
      ShowDirty(engine);
      break;
    }
    case ButtonKind::kCustomSelection: DrawCustomItem(engine, b, hovered); break;
  }
}

void ShowLink(Engine& engine, int index, bool hovered) {
  if (index < 0 || index >= static_cast<int>(engine.text.links.size())) return;
  // A copy, so the drawing and programs below do not depend on the list staying as it is.
  const TextLink link = engine.text.links[index];
  DrawLink(engine, link, hovered);
  if (!hovered) {
    if (AnyPrograms(engine)) {
      RunDefaultProgram(engine);
      ShowDirty(engine);
    }
    return;
  }
  const std::string* own = LinkProgram(engine, link.number);
  // Hovering a link without its own program changes just its colour; the default program is not
  // run for it.
  if (own == nullptr) return;
  RunDefaultProgram(engine);
  RunDisplayProgram(engine, *own);
  ShowDirty(engine);
}

// A link index takes precedence over a table entry. A hit with neither shows nothing, so ShowHover
// can pass "no button" on either side.
void Show(Engine& engine, const ButtonHit& hit, bool hovered) {
  if (hit.link >= 0)
    ShowLink(engine, hit.link, hovered);
  else if (hit.entry >= 0 && hit.entry < static_cast<int>(engine.buttons.table.size()))
    ShowEntry(engine, engine.buttons.table[hit.entry], hovered);
}

}  // namespace

// Callers need not test for changes first, since an empty dirty area returns at once. The area is
// read once, so composing and showing work on the same rectangle.
void ShowDirty(Engine& engine) {
  if (DirtyIsEmpty(engine)) return;
  const Rect dirty = DirtyArea(engine);
  ComposeFrame(engine, dirty);
  RunEffect(engine, 1, 0, std::nullopt, dirty, true);
}

void DrawLink(Engine& engine, const TextLink& link, bool highlighted) {
  const MessageWindow& w = engine.text;
  if (w.verticalNow) return;  // the string drawer writes across only; the link keeps its look
  const std::int32_t colour = w.settings.linkColours[highlighted ? 1 : 0];
  Rect first, second;
  LinkRects(engine, link, first, second);
  std::string_view text = link.text;
  std::size_t split = text.size();
  // A link that runs onto a second line is cut after the cells that fit in its first rectangle, at
  // two bytes a cell: width 120 with pitch 24 gives 5 cells, so 10 bytes go first and the rest
  // second.
  if (!second.Empty() && w.pitchX > 0)
    split =
        std::min(text.size(), static_cast<std::size_t>(std::max(first.Width() / w.pitchX, 0)) * 2);
  const auto draw = [&](std::string_view part, int x, int y) {
    int column = 0, row = 0;
    if (part.empty() || !TextPosition(engine, x, y, column, row)) return;
    DrawTextAt(engine, part, column, row, colour);
  };
  draw(text.substr(0, split), first.left, first.top);
  if (!second.Empty()) draw(text.substr(split), second.left, second.top);
}

void ShowHover(Engine& engine, const ButtonHit& from, const ButtonHit& to, bool withTextButtons) {
  if (from == to) return;
  // The old button goes back to normal before the new one lights up; in the other order its
  // default program or redrawn area could undo the new look.
  if (from.link < 0 || withTextButtons) Show(engine, from, false);
  if (to.link < 0 || withTextButtons) Show(engine, to, true);
}

void ShowButtonsNormal(Engine& engine, bool withTextButtons) {
  for (const Button& b : engine.buttons.table)
    if ((b.kind == ButtonKind::kSprite || b.kind == ButtonKind::kExtended) &&
        SpriteOf(engine, b) != nullptr)
      SetSpriteCell(engine, b.sprite, 0);
  if (withTextButtons)
    for (const TextLink& link : std::vector<TextLink>(engine.text.links))
      DrawLink(engine, link, false);
  // Runs once for the whole table, after the cells are reset, so cells the program picks are not
  // overwritten here.
  if (AnyPrograms(engine)) RunDefaultProgram(engine);
  for (const Button& b : engine.buttons.table)
    if (b.kind == ButtonKind::kCustomSelection) DrawCustomItem(engine, b, false);
  ShowDirty(engine);
}

}  // namespace korv
