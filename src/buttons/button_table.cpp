// The button table, its reset and its hit test.
#include <algorithm>
#include <cstring>

#include "buttons/buttons.h"
#include "core/engine.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "script/error.h"
#include "script/messages.h"

namespace korv {
namespace {

// Wide sums: script values near the 32-bit limits must not wrap a box around.
bool Inside(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, int x,
            int y) {
  // The far edges belong to the box: left 10 and width 5 cover 10 to 14. A width or height of zero
  // or less covers nothing.
  return x >= left && x <= left + width - 1 && y >= top && y <= top + height - 1;
}

// The id must be above lowestLive, so with a limit of 0 a button with id 0 is never hit.
bool Live(const Engine& engine, const Button& button) {
  return !button.deleted && button.id > engine.buttons.wait.lowestLive;
}

bool EntryHit(Engine& engine, const Button& button, int x, int y) {
  if (!Live(engine, button) || !Inside(button.x, button.y, button.width, button.height, x, y))
    return false;
  // Only these two kinds depend on a sprite's pixels; the others are hit anywhere in their box.
  if (button.kind != ButtonKind::kSprite && button.kind != ButtonKind::kExtended) return true;
  // The number is checked before it indexes the sprite array.
  if (button.sprite < 0 || button.sprite >= kSpriteCount) return false;
  const SpriteSlot& slot = engine.stage.sprites[button.sprite];
  // A slot emptied since the button was made has nothing to hit.
  if (slot.tag.empty() || !slot.surface.HasPixels()) return false;
  if (!engine.buttons.wait.transparentTest) return true;
  // The pixel test works in the cell's own coordinates. Where the button is larger than the
  // sprite's cell, the part outside counts as transparent and is missed.
  return !SpritePixelTransparent(slot, x - button.x, y - button.y);
}

// Compares one palette index or three colour bytes. The coordinates are not checked here;
// SpritePixelTransparent has done so.
bool SamePixel(const PixelBuffer& p, int x, int y, const std::uint8_t* key, int bytes) {
  return std::memcmp(p.RowFromTop(y) + static_cast<std::size_t>(x) * bytes, key, bytes) == 0;
}

}  // namespace

// Leaves the text buttons on and keeps the link programs, the elapsed time, the last clicked link
// and the button picture. ResetButtons drops all of these and turns the text buttons off.
void ClearButtonTable(Engine& engine) {
  Buttons& buttons = engine.buttons;
  buttons.table.clear();
  buttons.wait = ButtonWaitSettings{};
  buttons.textButtonsOn = true;
}

void ResetButtons(Engine& engine) {
  Buttons& buttons = engine.buttons;
  buttons.table.clear();
  buttons.wait = ButtonWaitSettings{};
  buttons.textButtonsOn = false;
  buttons.linkPrograms.clear();
  buttons.elapsedMs = 0;
  buttons.clicked = ClickedLink{};
  EmptySurface(engine.stage.buttonPicture);
  engine.stage.buttonPictureTag.clear();
}

// Buttons go to the end of the table, and the position matters: where boxes overlap, HitTest picks
// the later one.
void AddButton(Engine& engine, const Button& button) {
  std::vector<Button>& table = engine.buttons.table;
  if (static_cast<int>(table.size()) >= kMaxButtons)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kButtonTableOverflow);
  table.push_back(button);
}

// A point outside the visible cell, or a sprite without pixels, counts as transparent; a depth
// other than 8 or 24 bits counts as opaque throughout.
bool SpritePixelTransparent(const SpriteSlot& slot, int x, int y) {
  const Surface& s = slot.surface;
  const int visible = s.VisibleCellWidth();
  if (!s.HasPixels() || visible <= 0 || x < 0 || y < 0 || x >= visible || y >= s.height)
    return true;
  // Keeps the cell number within the sheet; a cell count of 0 is treated as one cell, so the upper
  // limit never drops below 0.
  const int cell = std::clamp(s.cell, 0, std::max(s.cellCount, 1) - 1);
  // Cells lie side by side: x 5 in cell 2 of a sheet with cells 40 wide is column 85.
  const int px = cell * s.CellWidth() + x;
  const bool paletted = s.bitsPerPixel == 8;
  if (!paletted && s.bitsPerPixel != 24) return false;
  const int bytes = paletted ? 1 : 3;
  switch (s.transparency) {
    case TransparencyMode::kCopy: return false;
    case TransparencyMode::kAlpha: {
      if (paletted) return false;
      // The mask stands to the right of the picture: with 40 visible columns, column 5 has its
      // mask at column 45. Light mask values mean transparent, from 241 up, and a mask beyond the
      // sheet's edge makes the pixel transparent.
      const int mask = px + visible;
      if (mask >= s.width) return true;
      return s.RowFromTop(y)[static_cast<std::size_t>(mask) * 3] > 240;
    }
    // The key colour is the top left pixel of the whole sheet, not of the current cell; the next
    // case likewise takes the sheet's last column.
    case TransparencyMode::kLeftUp: return SamePixel(s, px, y, s.RowFromTop(0), bytes);
    case TransparencyMode::kRightUp:
      return SamePixel(s, px, y, s.RowFromTop(0) + static_cast<std::size_t>(s.width - 1) * bytes,
                       bytes);
    case TransparencyMode::kKey: {
      // Blue comes first because 24-bit pixels are stored in that order. For a paletted sprite
      // only the first byte, the index, is compared.
      const std::uint8_t key[3] = {static_cast<std::uint8_t>(paletted ? s.keyIndex : s.keyBlue),
                                   static_cast<std::uint8_t>(s.keyGreen),
                                   static_cast<std::uint8_t>(s.keyRed)};
      return SamePixel(s, px, y, key, bytes);
    }
  }
  return false;
}

// The boxes exclude their right and bottom edges. A link that fits on one line or column has an
// empty second box.
void LinkRects(const Engine& engine, const TextLink& link, Rect& first, Rect& second) {
  const MessageWindow& w = engine.text;
  if (w.verticalNow) {
    // A column from the first character down, going on at the top of the next column to the
    // left; the link's characters are its length.
    const int cells = static_cast<int>(link.text.size() / 2);
    const int columnEnd = w.textTop + w.pitchY * w.lines;
    const int firstEnd = static_cast<int>(std::min<std::int64_t>(
        std::int64_t{link.startY} + std::int64_t{cells} * w.pitchY, columnEnd));
    first = Rect{link.startX, link.startY, link.startX + w.pitchX, firstEnd};
    // With the column from 0 to 200 and a pitch of 20, a link of 5 cells from 160 would end at
    // 260. The first box stops at 200 and holds 2 cells, so the other 3 go to the next column,
    // from 0 to 60. The check on the pitch avoids a division by zero.
    const int rest = w.pitchY > 0 ? cells - (firstEnd - link.startY) / w.pitchY : 0;
    second = rest > 0
                 ? Rect{link.startX - w.pitchX, w.textTop, link.startX, w.textTop + rest * w.pitchY}
                 : Rect{};
    return;
  }
  const int bottom = link.startY + w.pitchY;
  // endX is the last pixel inside the link, hence the + 1 in its boxes. An endX left of startX
  // means the link ended on the next line.
  if (link.endX >= link.startX) {
    first = Rect{link.startX, link.startY, link.endX + 1, bottom};
    second = Rect{};
    return;
  }
  // Run onto the next line.
  const int lineEnd = w.textLeft + w.pitchX * w.charsPerLine;
  // With textLeft 10, a pitch of 20 and 20 characters a line, a link from 350 to 49 covers 350 to
  // 410 here and 10 to 50 below.
  first = Rect{link.startX, link.startY, lineEnd, bottom};
  second = Rect{w.textLeft, bottom, link.endX + 1, bottom + w.pitchY};
}

// Lists for each screen block the table entries whose boxes touch it, so HitTest need not scan the
// whole table. It holds indexes, so it must be rebuilt when entries are added, removed, moved or
// resized. Deleted and hidden entries are listed too, because EntryHit checks that at the time of
// the hit.
void BuildButtonGrid(const Engine& engine, ButtonGrid& grid) {
  constexpr int kBlock = ButtonGrid::kBlock;
  // Rounded up, so a partial block at the right or bottom edge gets a place of its own.
  grid.columns = (ScreenWidth(engine) + kBlock - 1) / kBlock;
  grid.rows = (ScreenHeight(engine) + kBlock - 1) / kBlock;
  grid.blocks.assign(static_cast<std::size_t>(std::max(grid.columns * grid.rows, 0)), {});
  const std::vector<Button>& table = engine.buttons.table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Button& b = table[i];
    if (b.width <= 0 || b.height <= 0) continue;
    const std::int64_t right = std::int64_t{b.x} + b.width - 1,
                       bottom = std::int64_t{b.y} + b.height - 1;
    // Gives -1 before the screen and count beyond it. Negative values are handled apart because
    // the division rounds toward zero and would put a box just off the left edge into block 0.
    // Clamping comes before the cast, so huge coordinates fit an int.
    const auto block = [](std::int64_t v, int count) {
      return static_cast<int>(std::clamp<std::int64_t>(v < 0 ? -1 : v / kBlock, -1, count));
    };
    const int left = std::max(block(b.x, grid.columns), 0),
              top = std::max(block(b.y, grid.rows), 0);
    // A box wholly to the left has its last column at -1, and one wholly to the right starts at
    // grid.columns, so in both cases the loops below do not run.
    const int last = std::min(block(right, grid.columns), grid.columns - 1);
    const int lastRow = std::min(block(bottom, grid.rows), grid.rows - 1);
    for (int row = top; row <= lastRow; ++row)
      for (int column = left; column <= last; ++column)
        grid.blocks[static_cast<std::size_t>(row) * grid.columns + column].push_back(
            static_cast<int>(i));
  }
}

ButtonHit HitTest(Engine& engine, int x, int y, bool withTextButtons, const ButtonGrid* grid) {
  ButtonHit hit;
  const std::vector<Button>& table = engine.buttons.table;
  // A point outside the grid, or a call without one, falls back to scanning the whole table.
  const bool onGrid = grid != nullptr && x >= 0 && y >= 0 &&
                      x / ButtonGrid::kBlock < grid->columns && y / ButtonGrid::kBlock < grid->rows;
  if (onGrid) {
    const auto& entries =
        grid->blocks[static_cast<std::size_t>(y / ButtonGrid::kBlock) * grid->columns +
                     x / ButtonGrid::kBlock];
    // No early exit: the last match wins. Blocks list their entries in table order, so this agrees
    // with the full scan below.
    for (const int i : entries)
      if (EntryHit(engine, table[i], x, y)) hit.entry = i;
  } else {
    for (std::size_t i = 0; i < table.size(); ++i)
      if (EntryHit(engine, table[i], x, y)) hit.entry = static_cast<int>(i);
  }
  if (!withTextButtons) return hit;
  const std::vector<TextLink>& links = engine.text.links;
  for (std::size_t i = 0; i < links.size(); ++i) {
    Rect a, b;
    LinkRects(engine, links[i], a, b);
    const auto in = [&](const Rect& r) {
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    if (in(a) || in(b)) {
      hit.link = static_cast<int>(i);
      hit.entry = -1;  // a text button wins over the table
    }
  }
  return hit;
}

// Positions are checked against the current sizes, since a hit can be kept while the lists change.
// 0 stands for no button.
std::int32_t HitId(const Engine& engine, const ButtonHit& hit) {
  if (hit.link >= 0 && hit.link < static_cast<int>(engine.text.links.size()))
    return engine.text.links[hit.link].number;
  if (hit.entry >= 0 && hit.entry < static_cast<int>(engine.buttons.table.size()))
    return engine.buttons.table[hit.entry].id;
  return 0;
}

}  // namespace korv
