// The sprite table: lsp, lsph, csp, vsp, msp, amsp, cell, spreload, getspmode, getspsize,
// sp_rgb_gradation.
#include <algorithm>
#include <cstring>

#include "graphics/graphics_commands.h"
#include "graphics/image_loader.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "text/text_state.h"

namespace korv {
namespace {

// Holds a wide sum at the ends of the int range instead of letting it wrap to the other side.
int Narrow(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Slot numbers outside the table stop the script rather than reach past it.
SpriteSlot& SlotAt(Engine& engine, std::int32_t n) {
  if (n < 0 || n >= kSpriteCount)
    ReportScriptError(engine, Msg::kCaptionError, Format(Msg::kSpriteNumberOutOfRange, n));
  return engine.stage.sprites[n];
}

// A slot counts as defined exactly when its tag is not empty, whatever its visibility.
SpriteSlot& DefinedSlot(Engine& engine, std::int32_t n) {
  SpriteSlot& slot = SlotAt(engine, n);
  if (slot.tag.empty())
    ReportScriptError(engine, Msg::kCaptionError, Format(Msg::kUndefinedSprite, n));
  return slot;
}

// The message window's rectangle (its corners are inclusive).
void AddMessageWindowDirty(Engine& engine) {
  const MessageWindow& w = engine.text;
  AddDirtyRect(engine, Rect{w.winX1, w.winY1, Narrow(std::int64_t{w.winX2} + 1),
                            Narrow(std::int64_t{w.winY2} + 1)});
}

// Callers use this before a change and again after it, so that both the box the sprite leaves and
// the box it takes are redrawn. The index is not checked here and must already be in range.
void DirtyIfVisible(Engine& engine, int n) {
  if (engine.stage.sprites[n].visible) AddSpriteDirty(engine, n);
}

// Reads the arguments of lsp and lsph and fills the slot. The slot number is checked before the
// message window is hidden, so a bad number is reported with the stage untouched.
void LoadSprite(Engine& engine, bool visible) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  std::string tag = EvalString(engine);
  if (tag.size() > kStageTagLength) tag.resize(kStageTagLength);
  SpriteSlot& slot = SlotAt(engine, n);
  HideMessageWindowForStage(engine);
  int x = slot.x, y = slot.y;
  // A tag starting with '*' names a layer and takes no position arguments, so the slot keeps the
  // position it had.
  if (tag.empty() || tag[0] != '*') {
    ExpectComma(engine);
    x = EvalNumber(engine);
    ExpectComma(engine);
    y = EvalNumber(engine);
  }
  std::optional<std::int32_t> alpha;
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    alpha = EvalNumber(engine);
  }
  // This must come before the slot is altered, since the old box is worked out from the old tag,
  // position and picture.
  DirtyIfVisible(engine, n);
  slot.tag = tag;
  LoadTaggedImage(engine, slot.surface, tag);
  slot.x = x;
  slot.y = y;
  // Set after the load, so the script's value stands whatever the load did to the Surface. Here -1
  // is kept as it is, 300 becomes 255 and -5 becomes 0; without the argument nothing is set.
  if (alpha) slot.surface.alpha = *alpha == -1 ? -1 : std::clamp(*alpha, 0, 255);
  slot.visible = visible;
  DirtyIfVisible(engine, n);
}

// Serves msp (relative) and amsp (absolute). All arguments are read before the slot is checked,
// and an undefined slot is a script error, unlike in vsp, which ignores it.
void MoveSprite(Engine& engine, bool relative) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t x = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t y = EvalNumber(engine);
  std::optional<std::int32_t> alpha;
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    alpha = EvalNumber(engine);
  }
  SpriteSlot& slot = DefinedSlot(engine, n);
  HideMessageWindowForStage(engine);
  DirtyIfVisible(engine, n);
  slot.x = relative ? Narrow(std::int64_t{slot.x} + x) : x;
  slot.y = relative ? Narrow(std::int64_t{slot.y} + y) : y;
  if (alpha) {
    // An alpha of -1 counts as 255 when it is the base of a relative change, so msp with -55
    // brings it to 200.
    const std::int64_t base = slot.surface.alpha == -1 ? 255 : slot.surface.alpha;
    const std::int64_t value = relative ? base + *alpha : *alpha;
    slot.surface.alpha = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, 255));
  }
  DirtyIfVisible(engine, n);
}

// Returns an index into engine.vars.num; the message is the one reported for a bad target.
int ReadTarget(Engine& engine, Msg message) {
  return ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, message);
}

// The key-coloured pixels of the first cell recoloured by a vertical gradient.
void Gradation(Surface& s, const std::array<int, 6>& colours, const std::array<int, 3>& key,
               int mask) {
  if (s.bitsPerPixel != 24 || !s.HasPixels()) return;
  // Only the first cell is searched and coloured, and never beyond the picture's own width.
  const int w = std::min(s.VisibleCellWidth(), s.width);
  const bool alphaLayout = s.transparency == TransparencyMode::kAlpha;
  // Pixels are stored blue first while the key is given red first, hence the crossed indices.
  const auto isKey = [&](const std::uint8_t* p) {
    return p[2] == key[0] && p[1] == key[1] && p[0] == key[2];
  };
  // The first and last rows holding a key pixel have to be known before anything is recoloured, as
  // the gradient is spread between them. One key pixel is enough to count a row.
  int top = -1, bottom = -1;
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.RowFromTop(y);
    for (int x = 0; x < w; ++x)
      if (isKey(row + x * 3)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  }
  if (top < 0) return;
  const int span = bottom - top;
  for (int k = 0; k <= span; ++k) {
    std::uint8_t* row = s.RowFromTop(top + k);
    // One row of key pixels takes the first colour (no span to spread over).
    const auto mix = [&](int a, int b) { return span == 0 ? a : (a * (span - k) + b * k) / span; };
    // Blue comes first here too, so entries 2 and 5 are the blues of the two end colours. From 0
    // to 255 over a span of 4, the five rows get 0, 63, 127, 191 and 255.
    const std::uint8_t bgr[3] = {std::uint8_t(mix(colours[2], colours[5])),
                                 std::uint8_t(mix(colours[1], colours[4])),
                                 std::uint8_t(mix(colours[0], colours[3]))};
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = row + x * 3;
      if (!isKey(p)) continue;
      std::memcpy(p, bgr, 3);
      // In the alpha layout the mask lies one visible cell width to the right in the same row, and
      // it is set only beside recoloured pixels.
      if (alphaLayout) std::memset(p + std::size_t(w) * 3, mask, 3);
    }
  }
}

}  // namespace

void cmd_lsp(Engine& engine) { LoadSprite(engine, true); }

void cmd_lsph(Engine& engine) { LoadSprite(engine, false); }

void cmd_csp(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  HideMessageWindowForStage(engine);
  // The box is marked first, because clearing the tag and the Surface would lose its size. The
  // position is left alone.
  const auto empty = [&](int i) {
    SpriteSlot& slot = engine.stage.sprites[i];
    if (!slot.tag.empty()) DirtyIfVisible(engine, i);
    slot.tag.clear();
    slot.visible = false;
    ResetSurface(slot.surface);
  };
  // Emptying all slots also moves them to -1000, -1000, whereas emptying one keeps its position,
  // which a later '*' tag would take over.
  if (n == -1) {
    for (int i = 0; i < kSpriteCount; ++i) {
      empty(i);
      engine.stage.sprites[i].x = engine.stage.sprites[i].y = -1000;
    }
    return;
  }
  // Called only for its range check, before the index is used directly.
  SlotAt(engine, n);
  empty(n);
}

void cmd_vsp(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const bool visible = EvalNumber(engine) != 0;
  SpriteSlot& slot = SlotAt(engine, n);
  HideMessageWindowForStage(engine);
  // Past this point the visibility really changes, so exactly one of the two calls below marks the
  // box: the first when hiding, the second when showing.
  if (slot.tag.empty() || slot.visible == visible) return;
  DirtyIfVisible(engine, n);
  slot.visible = visible;
  DirtyIfVisible(engine, n);
}

void cmd_msp(Engine& engine) { MoveSprite(engine, true); }

void cmd_amsp(Engine& engine) { MoveSprite(engine, false); }

void cmd_cell(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t cell = EvalNumber(engine);
  SpriteSlot& slot = SlotAt(engine, n);
  // An undefined slot takes the cell number and the start time too, but has no box to mark.
  if (!slot.tag.empty()) DirtyIfVisible(engine, n);
  slot.surface.cell = cell;
  slot.surface.animStart = engine.platform.clock.NowMs();
  if (!slot.tag.empty()) DirtyIfVisible(engine, n);
}

void cmd_spreload(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  // Here -1 means the message window's picture, not all sprites as in csp.
  if (n == -1) {
    MessageWindow& w = engine.text;
    if (w.windowTag.empty()) return;
    w.windowPicture.tag.clear();
    LoadTaggedImage(engine, w.windowPicture, w.windowTag);
    if (w.visible) AddMessageWindowDirty(engine);
    return;
  }
  SpriteSlot& slot = SlotAt(engine, n);
  if (slot.tag.empty() || slot.tag == kTextSpriteTag) return;  // text sprites are not files
  DirtyIfVisible(engine, n);
  // The Surface has a tag of its own beside the slot's. It is emptied before the load, while the
  // slot's tag still names the picture to load again.
  slot.surface.tag.clear();
  LoadTaggedImage(engine, slot.surface, slot.tag);
  // Marked again because the reloaded picture may have another size.
  DirtyIfVisible(engine, n);
}

void cmd_getspmode(Engine& engine) {
  const int v = ReadTarget(engine, Msg::kBadGetspmodeTarget);
  ExpectComma(engine);
  // An undefined slot is no error here; only a number outside the table is.
  const SpriteSlot& slot = SlotAt(engine, EvalNumber(engine));
  engine.vars.num[v] = slot.visible ? 1 : 0;
}

void cmd_getspsize(Engine& engine) {
  const SpriteSlot& slot = SlotAt(engine, EvalNumber(engine));
  ExpectComma(engine);
  const int w = ReadTarget(engine, Msg::kBadGetspsizeSecond);
  ExpectComma(engine);
  const int h = ReadTarget(engine, Msg::kBadGetspsizeThird);
  std::optional<int> cells;
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    cells = ReadTarget(engine, Msg::kBadGetspsizeFourth);
  }
  // The variables are written only after every argument has been read, so reading a later one
  // still sees their old values.
  engine.vars.num[w] = slot.surface.VisibleCellWidth();
  engine.vars.num[h] = slot.surface.height;
  if (cells) engine.vars.num[*cells] = slot.surface.cellCount;
}

void cmd_sp_rgb_gradation(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  std::array<int, 6> colours{};
  std::array<int, 3> key{};
  for (int& c : colours) {
    ExpectComma(engine);
    c = std::clamp(EvalNumber(engine), 0, 255);
  }
  // The key is not clamped like the colours: a component outside 0 to 255 matches no pixel, and
  // the picture then stays as it was.
  for (int& c : key) {
    ExpectComma(engine);
    c = EvalNumber(engine);
  }
  ExpectComma(engine);
  const int mask = std::clamp(EvalNumber(engine), 0, 255);
  if (n == -1) {
    Gradation(engine.text.windowPicture, colours, key, mask);
    AddMessageWindowDirty(engine);
    return;
  }
  SpriteSlot& slot = SlotAt(engine, n);
  if (slot.tag.empty()) return;
  Gradation(slot.surface, colours, key, mask);
  // Recolouring changes neither the size nor the place, so marking the box once is enough.
  DirtyIfVisible(engine, n);
}

}  // namespace korv
