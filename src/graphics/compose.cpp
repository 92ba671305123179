/*
 * Rebuilds a rectangle of the work frame by painting the stage's layers from back to front, so the
 * order of the calls is the stacking order. ComposeFrame clips the rectangle once and passes it to
 * the helpers, several of which write through raw row pointers and rely on that clipping. The
 * layers, filters and settings are read from the Stage, and layer sprites, overlays and the
 * message window are drawn through its optional hooks. The colour filters change what is already
 * in the frame, so whatever is drawn after them keeps its own colours.
 */
#include "graphics/compose.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/blit.h"
#include "graphics/stage.h"

namespace korv {
namespace {

// True when a plain-copy picture hides the whole screen, not just the rectangle being redrawn. The
// sums are 64-bit, so a far-off position cannot overflow.
bool CoversScreen(const Surface& s, int x, int y, int w, int h) {
  if (s.transparency != TransparencyMode::kCopy || !s.HasPixels()) return false;
  return x <= 0 && y <= 0 && std::int64_t{x} + s.VisibleCellWidth() >= w &&
         std::int64_t{y} + s.height >= h;
}

// An opaque screen-covering sprite or character makes the background copy pointless.
bool BackgroundCovered(const Stage& stage, int w, int h) {
  // Tags starting with '*' don't count, and an alpha below 255 would let the background show
  // through.
  for (const SpriteSlot& slot : stage.sprites)
    if (!slot.tag.empty() && slot.tag[0] != '*' && slot.visible && slot.surface.alpha == 255 &&
        CoversScreen(slot.surface, slot.x, slot.y, w, h))
      return true;
  for (const StandingCharacter& c : stage.characters)
    if (!c.tag.empty() && CoversScreen(c.surface, c.x, c.y, w, h)) return true;
  return false;
}

void FillBlack(Surface& frame, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::memset(frame.RowFromTop(y) + r.left * 3, 0, std::size_t(r.right - r.left) * 3);
}

// Fills the rectangle from the background, or with black where there is no usable picture. Without
// a background area, a picture smaller than the frame in either direction is not used at all.
void CopyBackground(const Stage& stage, Surface& work, const Rect& r) {
  const Surface& bg = stage.background;
  const BackgroundArea& area = stage.settings.backgroundArea;
  if (!area.on) {
    if (bg.bitsPerPixel != 24 || bg.width < work.width || bg.height < work.height ||
        !SurfaceIsConsistent(bg)) {
      FillBlack(work, r);
      return;
    }
    // Rows are stored bottom-up, so the block starts at the lowest row of the rectangle, which has
    // the lowest address. Equal strides and heights make one copy land every row correctly.
    if (r.left == 0 && r.right == work.width && work.stride == work.width * 3 &&
        bg.stride == work.stride && bg.height == work.height) {
      // Whole unpadded rows of pictures of one layout: one block.
      std::memcpy(work.RowFromTop(r.bottom - 1), bg.RowFromTop(r.bottom - 1),
                  std::size_t(r.bottom - r.top) * std::size_t(work.stride));
      return;
    }
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(work.RowFromTop(y) + r.left * 3, bg.RowFromTop(y) + r.left * 3,
                  std::size_t(r.right - r.left) * 3);
    return;
  }
  FillBlack(work, r);
  if (bg.bitsPerPixel != 24 || !SurfaceIsConsistent(bg)) return;
  // The area is cut to the picture's size and then to the rectangle, with inclusive edges. With
  // area.x 100, a width of 440 and a rectangle from 0 to 640, columns 100 to 539 are copied,
  // starting at column 0 of the background. The rest stays black.
  const int w = std::min(area.width, bg.width), h = std::min(area.height, bg.height);
  const std::int64_t left = std::max<std::int64_t>(r.left, area.x);
  const std::int64_t right = std::min<std::int64_t>((r.right - 1), std::int64_t{area.x} + w - 1);
  const std::int64_t top = std::max<std::int64_t>(r.top, area.y);
  const std::int64_t bottom = std::min<std::int64_t>((r.bottom - 1), std::int64_t{area.y} + h - 1);
  if (left > right || top > bottom) return;
  for (std::int64_t y = top; y <= bottom; ++y)
    std::memcpy(work.RowFromTop(int(y)) + left * 3,
                bg.RowFromTop(int(y - area.y)) + (left - area.x) * 3,
                std::size_t(right - left + 1) * 3);
}

void DrawSprites(Engine& engine, int from, int to, const Rect& r) {
  Stage& stage = engine.stage;
  const bool menuScreen = stage.settings.modeOrla && stage.menuScreenShown;
  // Counts down, so lower-numbered sprites end up on top.
  for (int n = from; n >= to; --n) {
    if (menuScreen && n <= 9) continue;
    SpriteSlot& slot = stage.sprites[n];
    if (slot.tag.empty() || !slot.visible) continue;
    // A layer tag hands the drawing to the hook, and without a hook the sprite draws nothing.
    if (const auto layer = LayerOfTag(slot.tag)) {
      if (const auto draw = stage.hooks.drawLayer)
        draw(engine, *layer, stage.workFrame, Rect{r.left, r.top, r.right, r.bottom});
      continue;
    }
    BlitSprite(slot.surface, stage.workFrame, r, slot.x, slot.y);
  }
}

void DrawMessageWindowLayer(Engine& engine, const Rect& r) {
  if (const auto draw = engine.stage.hooks.drawMessageWindow) draw(engine, r);
}

int PositionOfLetter(char c) {
  switch (c) {
    case 'l':
    case 'L': return kLeft;
    case 'c':
    case 'C': return kCentre;
    case 'r':
    case 'R': return kRight;
    default: return -1;
  }
}

void DrawCharacters(Stage& stage, const Rect& r) {
  int order[3] = {kLeft, kCentre, kRight};
  if (!stage.humanOrder.empty()) {
    // The letters are read third, second, first: the first ends on top.
    const std::string& o = stage.humanOrder;
    // For "lcr" the drawing order is right, centre, left. A missing or unknown letter gives -1,
    // which leaves that position undrawn: "lc" draws centre, then left.
    for (int i = 0; i < 3; ++i) {
      const int index = 2 - i;
      order[i] = index < int(o.size()) ? PositionOfLetter(o[index]) : -1;
    }
  }
  for (int position : order) {
    if (position < 0) continue;
    StandingCharacter& c = stage.characters[position];
    if (!c.tag.empty()) BlitSprite(c.surface, stage.workFrame, r, c.x, c.y);
  }
}

}  // namespace

void ApplyColourFilters(const ColourFilters& filters, Surface& frame, const Rect& r) {
  const auto invert = [&] {
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint8_t* p = frame.RowFromTop(y) + r.left * 3;
      for (int i = 0; i < (r.right - r.left) * 3; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
    }
  };
  // Mode 1 inverts before the tint and mode 2 after it. For a pixel of 30, 60, 90, mode 1 looks up
  // grey 195 in the tint tables, while mode 2 looks up grey 60 and inverts the result.
  if (filters.negative == 1) invert();
  if (filters.monochrome) {
    const std::uint8_t* tb = kBlendTable.entries[filters.tint[0]].data();
    const std::uint8_t* tg = kBlendTable.entries[filters.tint[1]].data();
    const std::uint8_t* tr = kBlendTable.entries[filters.tint[2]].data();
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint8_t* p = frame.RowFromTop(y) + r.left * 3;
      for (int x = r.left; x < r.right; ++x, p += 3) {
        const int g = (p[0] + p[1] + p[2]) / 3;
        p[0] = tb[g], p[1] = tg[g], p[2] = tr[g];
      }
    }
  }
  if (filters.negative == 2) invert();
}

void ComposeFrame(Engine& engine, std::optional<Rect> rect) {
  Stage& stage = engine.stage;
  Surface& work = stage.workFrame;
  if (!SurfaceIsConsistent(work)) return;
  const int w = work.width, h = work.height;
  Rect r = rect.value_or(Rect{0, 0, w, h});
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w);
  r.bottom = std::min(r.bottom, h);
  if (r.left >= r.right || r.top >= r.bottom) return;

  if (!BackgroundCovered(stage, w, h)) CopyBackground(stage, work, r);
  // Sprites numbered above humanz go behind the characters, the rest in front. At the highest
  // value the first pass starts below its end and draws nothing.
  const int humanz = std::clamp(stage.settings.humanz, 0, kSpriteCount - 1);
  if (!stage.allSpriteHide) DrawSprites(engine, kSpriteCount - 1, humanz + 1, r);
  if (!stage.allSpriteHide || stage.settings.notEraseMan) DrawCharacters(stage, r);
  const bool windowBehind = stage.settings.windowBack;
  // With windowBack the window lies under the front sprites, so the filters must run before it.
  // Neither the window nor those sprites are then tinted.
  if (windowBehind) {
    ApplyColourFilters(stage.filters, work, r);
    DrawMessageWindowLayer(engine, r);
  }
  if (!stage.allSpriteHide) DrawSprites(engine, humanz, 0, r);
  if (!windowBehind) ApplyColourFilters(stage.filters, work, r);
  const auto drawOverlays = stage.hooks.drawOverlays;
  if (drawOverlays != nullptr && !(stage.settings.modeOrla && stage.menuScreenShown))
    drawOverlays(engine, r);
  if (!windowBehind) DrawMessageWindowLayer(engine, r);
}

}  // namespace korv
