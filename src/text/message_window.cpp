// The window's life: reset, new lines and pages, showing and hiding, and its drawing in the
// composition.
#include "text/message_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "graphics/blend_rows.h"
#include "graphics/blend_table.h"
#include "graphics/blit.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "script/error.h"
#include "script/lead_byte.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/page_log.h"

namespace korv {
namespace {

// Holds the message window's position and flags, and draws the window into workFrame in two
// layers: a picture or tint, then the page's text with its shadow. Showing, redrawing and hiding
// follow one path: set the flags, compose the rectangle, then run an effect that brings it to the
// screen. drawInComposition asks for the window, while visible records that DrawMessageWindow
// reached its drawing. T is indexed by 255 minus the coverage and then by a channel value, giving
// what remains of that channel under a glyph or shadow.
const auto& T = kBlendTable.entries;

// The window rectangle grown by 2 right and down, as the window is shown (setwindow's corners
// are inclusive).
Rect ShowRect(const Engine& engine) {
  const MessageWindow& w = engine.text;
  // The 3 is the growth of 2 plus 1 for the exclusive edge: an inclusive corner at 599 gives 602,
  // so column 601 is the last one shown.
  return Rect{w.winX1, w.winY1, w.winX2 + 3, w.winY2 + 3};
}

// Each channel p := [colour channel][p] (a tint, not a blend), whole rows at a time. A tint
// depends on nothing but the pixels and the colour, so a row the cache saw under the same
// rectangle and colour gets the cached result.
void TintArea(MessageWindow::TintCache& cache, Surface& frame, const Rect& r, std::int32_t colour) {
  // The colour's low byte is blue, which is also the first byte of a pixel.
  const std::uint8_t bgr[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                               std::uint8_t(colour >> 16)};
  const std::size_t rowBytes = std::size_t(r.right - r.left) * 3;
  const std::size_t bytes = rowBytes * std::size_t(r.bottom - r.top);
  // Rows of a new cache hold nothing yet (zeros would match a black background).
  const bool valid = cache.under.size() == bytes && cache.colour == colour &&
                     cache.rect.left == r.left && cache.rect.top == r.top &&
                     cache.rect.right == r.right && cache.rect.bottom == r.bottom;
  if (!valid) {
    cache.rect = r;
    cache.colour = colour;
    // The old rows no longer apply, so each row is tinted and stored again below, whatever the
    // buffers hold.
    cache.under.resize(bytes);
    cache.tinted.resize(bytes);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = frame.RowFromTop(y) + r.left * 3;
    std::uint8_t* under = cache.under.data() + std::size_t(y - r.top) * rowBytes;
    std::uint8_t* tinted = cache.tinted.data() + std::size_t(y - r.top) * rowBytes;
    if (valid && std::memcmp(row, under, rowBytes) == 0) {
      std::memcpy(row, tinted, rowBytes);
      continue;
    }
    // The row is tinted in place, so the untinted pixels must be stored first; they are what the
    // next call compares with.
    std::memcpy(under, row, rowBytes);
    TintRow(row, r.right - r.left, bgr);
    std::memcpy(tinted, row, rowBytes);
  }
}

void Darken(std::uint8_t* p, int coverage) {
  const auto& row = T[255 - coverage];
  p[0] = row[p[0]], p[1] = row[p[1]], p[2] = row[p[2]];
}

// The page's text laid over the window background inside r.
void LayText(Engine& engine, Surface& frame, const Rect& area) {
  // Comes before the layer, its coverage and its extent are read below.
  FlushTextLayer(engine.text);
  const MessageWindow& w = engine.text;
  const Surface& layer = w.textLayer;
  // Layer and coverage are indexed with the frame's size, so a mismatch leaves the text out
  // instead of reading past the buffers.
  if (layer.width != frame.width || layer.height != frame.height ||
      w.coverage.size() != std::size_t(frame.width) * frame.height)
    return;
  const int width = frame.width, height = frame.height;
  auto coverageAt = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Coverage rows are stored bottom-up: in a frame 480 high, y = 0 is row 479. Positions outside
    // count as 0, because a shadow offset can point beyond the frame.
    return w.coverage[std::size_t(height - 1 - y) * width + x];
  };
  const bool offset = w.shadow && w.shadowOffset.set;
  const bool right = w.shadow && !w.shadowOffset.set;
  if (!w.textExtent) return;
  // Nothing outside the written part and the shadows it casts can change.
  Rect e = *w.textExtent;
  // The extent grows just toward the shadow: dx = -2 moves the left edge by 2 and leaves the right
  // one.
  if (offset) {
    e.left = std::min(e.left, e.left + w.shadowOffset.dx);
    e.right = std::max(e.right, e.right + w.shadowOffset.dx);
    e.top = std::min(e.top, e.top + w.shadowOffset.dy);
    e.bottom = std::max(e.bottom, e.bottom + w.shadowOffset.dy);
  } else if (right) {
    ++e.right;
  }
  const Rect r{std::max(area.left, e.left), std::max(area.top, e.top),
               std::min(area.right, e.right), std::min(area.bottom, e.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  // The offset shadow is laid completely before the glyphs, or it would darken neighbouring
  // characters drawn earlier.
  if (offset) {
    const int dx = w.shadowOffset.dx, dy = w.shadowOffset.dy;
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint8_t* p = frame.RowFromTop(y) + r.left * 3;
      for (int x = r.left; x < r.right; ++x, p += 3)
        if (const int c = coverageAt(x - dx, y - dy)) Darken(p, c);
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* p = frame.RowFromTop(y) + r.left * 3;
    const std::uint8_t* t = layer.RowFromTop(y) + r.left * 3;
    const std::uint8_t* map = w.coverage.data() + std::size_t(height - 1 - y) * width;
    for (int x = r.left; x < r.right; ++x, p += 3, t += 3) {
      // The simple shadow takes the coverage of the pixel to the left and goes under this pixel's
      // own glyph, so it darkens first.
      if (right && x > 0 && map[x - 1] != 0) Darken(p, map[x - 1]);
      const int c = map[x];
      if (c == 0) continue;
      const auto& keep = T[255 - c];
      // The layer's bytes are added unscaled, so they must already be multiplied by the coverage;
      // the sum is capped at 255.
      p[0] = std::uint8_t(std::min(255, keep[p[0]] + t[0]));
      p[1] = std::uint8_t(std::min(255, keep[p[1]] + t[1]));
      p[2] = std::uint8_t(std::min(255, keep[p[2]] + t[2]));
    }
  }
}

}  // namespace

// A negative kind means no effect is defined, and the area is shown with effect 1 and no duration.
void RunWindowEffect(Engine& engine, const Rect& r) {
  const EffectDefinition& effect = engine.stage.windowEffect;
  if (effect.kind < 0) {
    RunEffect(engine, 1, 0, std::nullopt, r, true);
    return;
  }
  if (effect.kind == 1) {
    RunEffect(engine, effect.kind, effect.duration, effect.image, r, true);
    return;
  }
  // A transition's steps (or a plug-in's) are shown as they come.
  const PresentHolding notDuringTransition(engine, false);
  RunEffect(engine, effect.kind, effect.duration, effect.image, r, true);
}

bool InCharacterSet(std::string_view set, std::string_view pair) {
  // Steps by whole pairs, so a match cannot start on the second byte of one character and end in
  // the next. An odd last byte is ignored; pair must have at least two bytes.
  for (std::size_t k = 0; k + 1 < set.size(); k += 2)
    if (set[k] == pair[0] && set[k + 1] == pair[1]) return true;
  return false;
}

// Fields are reset one by one, so those not listed, such as settings, fontSetting and
// linkNumberBase, are not assigned here. A new field that should not survive a reset has to be
// added.
void ResetMessageWindow(Engine& engine) {
  MessageWindow& w = engine.text;
  const MessageWindow defaults;
  w.textLeft = defaults.textLeft;
  w.textTop = defaults.textTop;
  w.charsPerLine = defaults.charsPerLine;
  w.lines = defaults.lines;
  w.fontWidth = defaults.fontWidth;
  w.fontHeight = defaults.fontHeight;
  w.pitchX = defaults.pitchX;
  w.pitchY = defaults.pitchY;
  w.speed = defaults.speed;
  w.bold = defaults.bold;
  w.shadow = defaults.shadow;
  w.windowColour = defaults.windowColour;
  ResetSurface(w.windowPicture);
  w.windowTag.clear();
  w.winX1 = w.winY1 = 0;
  // One past the last inclusive column, which WindowRect brings back: with a screen of 640 the
  // right edge is min(640, 639) + 1 = 640.
  w.winX2 = ScreenWidth(engine);
  w.winY2 = ScreenHeight(engine);
  w.column = w.line = 0;
  w.cursorOffsetX = w.cursorOffsetY = {};
  w.cursorAbsolute = {};
  w.verticalNow = w.verticalRequested = false;
  w.visible = w.drawInComposition = w.textHidden = false;
  w.textMode = 1;
  w.indent = 0;
  w.shadowOffset = ShadowOffset{};
  w.kinsokuOff = false;
  w.restOfPageInstant = false;
  w.textColour = defaults.textColour;
  w.links.clear();
  w.nextLinkNumber = defaults.nextLinkNumber;
  w.lastLineCells = 0;
  w.lastWaitWasPage = false;
  w.lookbackActive = false;
  w.menuWindowShown = false;
  w.interrupted = InterruptedWait::kNone;
  w.textgosubRunning = false;
  w.interruptedAtLineEnd = false;
  w.faceName = w.fontSetting;
  FlushPageLog(engine);
  ClearGlyphs(engine);
  ClearTextLayer(engine);
}

// Gives the part of the window on the screen with exclusive right and bottom edges; false when
// nothing is left, though r is filled in either case.
bool WindowRect(const Engine& engine, Rect& r) {
  const MessageWindow& w = engine.text;
  r.left = std::max(w.winX1, 0);
  r.top = std::max(w.winY1, 0);
  // setwindow's corners are inclusive.
  r.right = std::min(w.winX2, ScreenWidth(engine) - 1) + 1;
  r.bottom = std::min(w.winY2, ScreenHeight(engine) - 1) + 1;
  return r.left < r.right && r.top < r.bottom;
}

void NewLine(Engine& engine) {
  MessageWindow& w = engine.text;
  AppendPageLogLineEnd(engine);
  w.column = 0;
  if (++w.line >= w.lines) ReportScriptError(engine, Msg::kCaptionError, Msg::kTextOverflowsWindow);
}

void NewPage(Engine& engine) {
  MessageWindow& w = engine.text;
  w.column = w.line = 0;
  w.links.clear();
  w.nextLinkNumber = w.linkNumberBase;
  w.restOfPageInstant = false;
  // Cleared before the window is shown again, so that the new page starts without the old text. A
  // hidden window stays hidden.
  ClearTextLayer(engine);
  w.faceName = w.fontSetting;
  if (w.visible) ShowMessageWindow(engine, false);
}

void ShowMessageWindow(Engine& engine, bool withWindowEffect) {
  engine.text.drawInComposition = true;
  RedrawMessageWindow(engine, withWindowEffect);
}

void RedrawMessageWindow(Engine& engine, bool withWindowEffect) {
  // The same rectangle is composed and then shown, so the screen takes over just what was
  // recomposed.
  const Rect r = ShowRect(engine);
  ComposeFrame(engine, r);
  if (withWindowEffect)
    RunWindowEffect(engine, r);
  else
    RunEffect(engine, 1, 0, std::nullopt, r, true);
}

void HideMessageWindow(Engine& engine, bool force) {
  MessageWindow& w = engine.text;
  if (!w.visible) return;
  // Erase mode 0 keeps the window on the screen unless the caller forces it away.
  if (!force && w.settings.eraseMode == 0) return;
  // Both flags are cleared before composing, so that the window is left out of the new picture.
  w.visible = false;
  w.drawInComposition = false;
  AddDirtyRect(engine, Rect{w.winX1, w.winY1, w.winX2 + 1, w.winY2 + 1});
  // Areas marked dirty earlier are composed and shown together with the window's.
  const Rect dirty = DirtyArea(engine);
  ComposeFrame(engine, dirty);
  RunWindowEffect(engine, dirty);
}

void DrawMessageWindow(Engine& engine, const Rect& rect) {
  MessageWindow& w = engine.text;
  if (w.textMode == 0) return;
  Surface& frame = engine.stage.workFrame;
  if (!frame.HasPixels()) return;
  Rect r;
  if (!WindowRect(engine, r)) return;
  // Clipped to the window, the screen, the asked rectangle and the frame, because the tint and
  // text loops write rows without checks of their own.
  r.left = std::max(r.left, rect.left);
  r.top = std::max(r.top, rect.top);
  r.right = std::min({r.right, rect.right, frame.width});
  r.bottom = std::min({r.bottom, rect.bottom, frame.height});
  if (r.left >= r.right || r.top >= r.bottom) return;
  // -1 selects the window picture; a white tint is skipped. The picture is placed at the window's
  // own corner, so clipping does not shift it.
  if (w.windowColour == -1) {
    if (w.windowPicture.HasPixels()) BlitSprite(w.windowPicture, frame, r, w.winX1, w.winY1);
  } else if ((w.windowColour & 0xFFFFFF) != 0xFFFFFF) {
    TintArea(w.tintCache, frame, r, w.windowColour);
  }
  // Set even when no background was drawn, since the text alone also makes the window something to
  // hide.
  w.visible = true;
  // During the lookback just the background is drawn here; DrawLookbackPage puts the old page into
  // displayFrame afterwards.
  if (!w.lookbackActive && !w.textHidden) LayText(engine, frame, r);
}

std::string CurrentPageText(const Engine& engine) {
  const std::string page = PageText(engine, 0);
  std::string out;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(page[i]);
    // Pairs are copied whole, because in these code pages the second byte can equal a backslash
    // and would be lost below.
    if (IsLeadByte(c) && i + 1 < page.size()) {
      out += page[i];
      out += page[++i];
    } else if (c != '\n' && c != '\\') {
      out += page[i];
    }
  }
  return out;
}

}  // namespace korv
