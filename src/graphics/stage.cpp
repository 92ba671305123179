/*
 * Holds the stage between commands: it creates and resets the frames, sprites and characters, and
 * gathers what has to be redrawn into one rectangle. Changed sprites and characters add their
 * boxes, which AddDirtyRect merges and clips; DirtyArea gives the result and ClearDirty starts
 * again. The clipping uses the DisplayFrame's size, so CreateScreenSurfaces has to come before any
 * of this marking. Calls to the message window, the skip state and layers go through hooks that
 * may be empty.
 */
#include "graphics/stage.h"

#include <algorithm>
#include <charconv>

#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/surface.h"

namespace korv {

Stage::Stage() : sprites(kSpriteCount) {
  effects[0].kind = 0;
  effects[1].kind = 1;
}

void CreateScreenSurfaces(Engine& engine) {
  const int w = engine.startup.screenWidth, h = engine.startup.screenHeight;
  // Held presents are only rectangles of the DisplayFrame, so they must go out before it is
  // replaced, or they would show the new blank picture.
  FlushHeldPresents(engine);
  Stage& stage = engine.stage;
  stage.displayFrame = MakeBlankSurface(w, h);
  stage.workFrame = MakeBlankSurface(w, h);
  stage.background = MakeBlankSurface(w, h);
  stage.scratch = MakeBlankSurface(w, h);
  stage.dirty = Rect{};
}

void ResetStage(Engine& engine) {
  Stage& stage = engine.stage;
  for (SpriteSlot& slot : stage.sprites) {
    slot.tag.clear();
    slot.visible = false;
    slot.x = slot.y = 0;
    ResetSurface(slot.surface);
  }
  for (StandingCharacter& character : stage.characters) {
    character.tag.clear();
    character.x = character.y = 0;
    ResetSurface(character.surface);
  }
  stage.filters = ColourFilters{};
  stage.humanOrder.clear();
  stage.allSpriteHide = false;
  stage.backgroundName.clear();
  stage.effectSpeed = 0;
  stage.menuScreenShown = false;
  stage.dirty = Rect{};
  stage.bars = {};
  stage.numbers = {};
  const int w = engine.startup.screenWidth, h = engine.startup.screenHeight;
  // The background may have another size or depth by now; it is made anew only then, and otherwise
  // its pixels are reused.
  if (stage.background.width != w || stage.background.height != h ||
      stage.background.bitsPerPixel != 24)
    stage.background = MakeBlankSurface(w, h);
  stage.background.transparency = TransparencyMode::kCopy;
  for (Surface* s : {&stage.displayFrame, &stage.workFrame, &stage.background})
    std::fill(s->pixels.begin(), s->pixels.end(), 0);
  // The whole window is painted here, which is why the dirty rectangle can stay empty.
  RepaintWindow(engine);
}

int ScreenWidth(const Engine& engine) { return engine.stage.displayFrame.width; }
int ScreenHeight(const Engine& engine) { return engine.stage.displayFrame.height; }

Rect WholeScreen(const Engine& engine) {
  return Rect{0, 0, ScreenWidth(engine), ScreenHeight(engine)};
}

void AddDirtyRect(Engine& engine, const Rect& rect) {
  Rect& dirty = engine.stage.dirty;
  // An empty rectangle is replaced, not merged, because its zeros would stretch the result to the
  // top-left corner. Otherwise the two are enclosed: 10, 10, 50, 50 and 100, 20, 120, 40 give 10,
  // 10, 120, 50.
  if (DirtyIsEmpty(engine)) {
    dirty = rect;
  } else {
    dirty.left = std::min(dirty.left, rect.left);
    dirty.top = std::min(dirty.top, rect.top);
    dirty.right = std::max(dirty.right, rect.right);
    dirty.bottom = std::max(dirty.bottom, rect.bottom);
  }
  dirty.left = std::max(dirty.left, 0);
  dirty.top = std::max(dirty.top, 0);
  dirty.right = std::min(dirty.right, ScreenWidth(engine));
  dirty.bottom = std::min(dirty.bottom, ScreenHeight(engine));
}

void AddDirtyScreen(Engine& engine) { AddDirtyRect(engine, WholeScreen(engine)); }

// Only the all-zero rectangle counts as empty, which is what ClearDirty leaves.
bool DirtyIsEmpty(const Engine& engine) {
  const Rect& d = engine.stage.dirty;
  return d.left == 0 && d.top == 0 && d.right == 0 && d.bottom == 0;
}

void ClearDirty(Engine& engine) { engine.stage.dirty = Rect{}; }

Rect DirtyArea(const Engine& engine) {
  return DirtyIsEmpty(engine) ? Rect{0, 0, 1, 1} : engine.stage.dirty;
}

namespace {

// Positions are script numbers; the sums are taken wide and narrowed so no box overflows.
int Narrow(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The box reaches two pixels beyond the picture at the right and bottom: x = 100 with a cell 50
// wide gives a right edge of 152.
void AddBoxDirty(Engine& engine, int x, int y, const Surface& surface) {
  AddDirtyRect(engine, Rect{x, y, Narrow(std::int64_t{x} + surface.VisibleCellWidth() + 2),
                            Narrow(std::int64_t{y} + surface.height + 2)});
}

}  // namespace

// A slot number outside the table is ignored here rather than reported. Visibility is not looked
// at, so the caller has to decide whether the box matters.
void AddSpriteDirty(Engine& engine, int slot) {
  if (slot < 0 || slot >= kSpriteCount) return;
  const SpriteSlot& sprite = engine.stage.sprites[slot];
  if (!sprite.tag.empty() && sprite.tag[0] == '*') {
    AddDirtyScreen(engine);
    return;
  }
  AddBoxDirty(engine, sprite.x, sprite.y, sprite.surface);
}

// The position is used as an index unchecked, so it must name one of the characters.
void AddCharacterDirty(Engine& engine, int position) {
  const StandingCharacter& character = engine.stage.characters[position];
  AddBoxDirty(engine, character.x, character.y, character.surface);
}

std::optional<int> LayerOfTag(const std::string& tag) {
  if (tag.empty() || tag[0] != '*') return std::nullopt;
  int layer = 0;
  const char* begin = tag.data() + 1;
  // Reading stops at the first character that is not part of a number, and without a number the
  // layer stays 0: "*12;x" gives 12 and "*" gives 0.
  std::from_chars(begin, tag.data() + tag.size(), layer);
  return layer;
}

void HideMessageWindowForStage(Engine& engine) {
  if (const auto hide = engine.stage.hooks.hideMessageWindow) hide(engine);
}

// With no hook set the answer is that nothing is being skipped.
bool SkipActive(Engine& engine) {
  const auto skipping = engine.stage.hooks.skipping;
  return skipping != nullptr && skipping(engine);
}

bool TickLayer(Engine& engine, int layer, std::uint32_t now) {
  const auto tick = engine.stage.hooks.tickLayer;
  return tick != nullptr && tick(engine, layer, now);
}

}  // namespace korv
