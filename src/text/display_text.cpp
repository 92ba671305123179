// DisplayText: one text line laid out cell by cell, with its inline tags, waits, ruby, links
// and line breaking.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/waits.h"

namespace korv {
namespace {

// Counted in bytes; DrawCell sizes its array of pairs as half of this, so 64 cells.
constexpr std::size_t kLookAhead = 128;
constexpr const char* kFullWidthSpace = "\xA1\xA1";

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The parsing and drawing state of one DisplayText call. The offset i counts bytes in text, while
// x and y are the pixel of the next cell and must move together with w.column and w.line, which
// outlive the call. The text is only viewed, so its owner has to keep it alive.
struct TextLine {
  Engine& engine;
  MessageWindow& w;
  std::string_view text;
  std::size_t i = 0;
  int x = 0, y = 0;
  // Settled once when the line starts: a speed tag inside the line changes w.speed but not this.
  bool instant = false;
  // Set by a click during a cell's delay; the remaining cells of this line then appear without
  // delay.
  bool clickedThrough = false;
  // Starts true, so a line that draws nothing still ends with a new line when the column is not 0.
  // A finished page wait clears it.
  bool drawnSincePageWait = true;
  // Set by "_" and used up by the next drawn cell.
  bool noClickNext = false;
  Rect clip;  // window rectangle clamped to the screen
  // ruby group
  bool inRuby = false;
  // Byte offsets of "(", "/" and ")" in text.
  std::size_t rubyOpen = 0, rubySlash = 0, rubyClose = 0;
  // The corner before the base was shifted, and the pixels by which the reading is wider than the
  // base.
  int rubyX = 0, rubyY = 0, rubyExtra = 0, rubyBaseWidth = 0;
  // Text drawn at speed 0 and not yet copied to the window (right and bottom exclusive). The
  // rest of the window rectangle holds what the window shows already, so copying this part
  // gives the same picture as copying the whole rectangle.
  std::int64_t drawnLeft = 0, drawnTop = 0, drawnRight = 0, drawnBottom = 0;
  bool drawn = false;
  GlyphStyle style;  // the cells' style, refilled for each cell
  // link
  bool inLink = false;
  TextLink link;

  TextLine(Engine& engine, std::string_view text) : engine(engine), w(engine.text), text(text) {}

  // Gives 0 past the end, so tags can look ahead without a length check. Where a real zero byte
  // must be told from the end, AtEnd is the test.
  unsigned char At(std::size_t offset) const {
    return offset < text.size() ? static_cast<unsigned char>(text[offset]) : 0;
  }
  bool AtEnd(std::size_t offset) const { return offset >= text.size(); }
  // w.textColour is left alone during a link, so the earlier colour is back as soon as the link
  // ends.
  std::array<int, 3> Colour() const {
    return inLink ? ColourChannels(w.settings.linkColours[0]) : w.textColour;
  }
};

// Grows one bounding rectangle: a 24 by 24 cell at (10, 20) followed by one at (34, 20) gives 10
// to 58 across and 20 to 44 down.
void NoteDrawn(TextLine& line, std::int64_t x, std::int64_t y, std::int64_t width,
               std::int64_t height) {
  if (!line.drawn) {
    line.drawnLeft = x, line.drawnTop = y, line.drawnRight = x + width,
    line.drawnBottom = y + height;
    line.drawn = true;
    return;
  }
  line.drawnLeft = std::min(line.drawnLeft, x);
  line.drawnTop = std::min(line.drawnTop, y);
  line.drawnRight = std::max(line.drawnRight, x + width);
  line.drawnBottom = std::max(line.drawnBottom, y + height);
}

// Copies what was drawn since the last copy (speed 0) to the window.
void PresentDrawn(TextLine& line) {
  if (!line.drawn) return;
  // Cleared before the window is looked up, so the area counts as handled even when nothing is
  // left to copy.
  line.drawn = false;
  Rect window;
  if (!WindowRect(line.engine, window)) return;
  const std::int64_t left = std::max<std::int64_t>(line.drawnLeft, window.left);
  const std::int64_t top = std::max<std::int64_t>(line.drawnTop, window.top);
  const std::int64_t right = std::min<std::int64_t>(line.drawnRight, std::int64_t{window.right});
  const std::int64_t bottom = std::min<std::int64_t>(line.drawnBottom, std::int64_t{window.bottom});
  if (left >= right || top >= bottom) return;
  PresentArea(line.engine, int(left), int(top), int(right - left), int(bottom - top));
}

// The area a glyph and its shadow touch.
void ShowGlyph(TextLine& line, const GlyphPlacement& at, int width, int height) {
  std::int64_t x = at.x, y = at.y, right = std::int64_t{at.x} + width,
               bottom = std::int64_t{at.y} + height;
  // Joins the glyph with its shifted copy: x 100, width 24 and dx -2 give 98 to 124.
  if (at.shadow == GlyphShadow::kOffset) {
    x = std::min(x, x + at.dx), y = std::min(y, y + at.dy);
    right = std::max(right, right + at.dx), bottom = std::max(bottom, bottom + at.dy);
  } else if (at.shadow != GlyphShadow::kNone) {
    // The other shadows darken one pixel to the right of the glyph.
    ++right;
  }
  if (line.instant) {
    NoteDrawn(line, x, y, right - x, bottom - y);
    return;
  }
  // The corner is clipped to 0 and the size capped, so the 64-bit sums fit the int parameters.
  const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
  if (right > left && bottom > top)
    PresentArea(line.engine, int(left), int(top),
                int(std::min<std::int64_t>(right - left, 1 << 20)),
                int(std::min<std::int64_t>(bottom - top, 1 << 20)));
}

void PlaceAtCursor(TextLine& line) {
  const MessageWindow& w = line.w;
  if (!w.verticalNow) {
    line.x = w.textLeft + w.pitchX * w.column;
    line.y = w.textTop + w.pitchY * w.line + (w.ruby.on ? w.pitchY - w.fontHeight : 0);
  } else {
    line.x = w.textLeft + w.pitchX * (w.charsPerLine - w.line - 1) +
             (w.ruby.on ? w.fontWidth - w.pitchX : 0);
    line.y = w.textTop + w.pitchY * w.column;
  }
}

// Digits at the offset (or "%" and a variable number): the value, and the offset moved
// behind them.
std::optional<std::int32_t> ReadInlineNumber(TextLine& line, std::size_t& offset) {
  bool variable = false;
  if (line.At(offset) == '%') {
    variable = true;
    ++offset;
  }
  // The offset may already be behind the "%" here, so callers pass a local copy and drop it on
  // failure.
  if (!IsDigit(line.At(offset))) return std::nullopt;
  std::int64_t value = 0;
  while (IsDigit(line.At(offset))) {
    // Stops at the largest 32-bit value, so long digit runs cannot overflow.
    value = std::min<std::int64_t>(value * 10 + (line.At(offset) - '0'),
                                   std::numeric_limits<std::int32_t>::max());
    ++offset;
  }
  if (!variable) return static_cast<std::int32_t>(value);
  // A variable number outside the table reads as 0.
  return value < kVariableCount ? line.engine.vars.num[value] : 0;
}

void EndLink(TextLine& line) {
  MessageWindow& w = line.w;
  // The end is inclusive, and x is already the pixel of the next cell.
  line.link.endX = line.x - 1;
  // When the link's last cell wrapped, x is back at textLeft and the link really ends at the right
  // edge of the row before: pitch 24, 20 cells and textLeft 8 give 487.
  if (line.link.endX < w.textLeft) line.link.endX = w.pitchX * w.charsPerLine + w.textLeft - 1;
  line.link.slot.clear();
  line.inLink = false;
  // Once the list is full, further links are still drawn but get no entry.
  if (static_cast<int>(w.links.size()) < kMaxLinks) w.links.push_back(line.link);
}

void StartLink(TextLine& line) {
  MessageWindow& w = line.w;
  std::size_t k = line.i + 1;
  std::int32_t number;
  if (const auto digits = IsDigit(line.At(k)) ? ReadInlineNumber(line, k) : std::nullopt) {
    number = *digits;
    w.nextLinkNumber = number;
  } else {
    // The value -2000 means that no number is pending, so counting starts at linkNumberBase. The
    // counter stops at the largest 32-bit value instead of overflowing.
    number = w.nextLinkNumber == -2000 ? w.linkNumberBase : w.nextLinkNumber;
    w.nextLinkNumber = number == std::numeric_limits<std::int32_t>::max() ? number : number + 1;
  }
  line.link = TextLink{};
  line.link.number = number;
  line.link.startX = line.x;
  line.link.startY = line.y;
  // Collects the link's text ahead of drawing. Only double-byte pairs count, so tags inside the
  // link stay out of it, and a pair is added whole or not at all.
  for (std::size_t p = k; !line.AtEnd(p) && line.At(p) != '>'; ++p) {
    if (IsLeadByte(line.At(p)) && !line.AtEnd(p + 1)) {
      if (line.link.text.size() + 2 <= kSettingTextCapacity)
        line.link.text += line.text.substr(p, 2);
      ++p;
    }
  }
  line.inLink = true;
  // Only the number is consumed; RunLine then draws the link's characters as ordinary cells until
  // ">" reaches EndLink.
  line.i = k;
}

// "(" base "/" reading ")": false when the group is not whole (the "(" is then text).
bool StartRuby(TextLine& line) {
  // Both searches run before any state changes, so a false return leaves the line untouched.
  // Offset 0 can stand for "not found" because the search starts behind the "(".
  std::size_t k = line.i + 1, slash = 0;
  for (; !line.AtEnd(k); ++k) {
    const unsigned char c = line.At(k);
    if (IsLeadByte(c)) {
      ++k;
      continue;
    }
    if (c == '/') {
      slash = k;
      break;
    }
    if (c == ')') return false;
  }
  if (slash == 0) return false;
  std::size_t close = 0;
  for (k = slash + 1; !line.AtEnd(k); ++k) {
    if (IsLeadByte(line.At(k))) {
      ++k;
      continue;
    }
    if (line.At(k) == ')') {
      close = k;
      break;
    }
  }
  if (close == 0) return false;
  MessageWindow& w = line.w;
  // Two bytes make a cell. A base of 4 bytes at width 24 is 48 pixels and a reading of 10 bytes at
  // width 12 is 60, so rubyExtra is 12 and the base moves in by 6 to stay centred.
  const int baseCells = int(slash - line.i - 1) / 2, readingCells = int(close - slash - 1) / 2;
  const int baseWidth = baseCells * (w.verticalNow ? w.fontHeight : w.fontWidth);
  const int readingWidth = readingCells * (w.verticalNow ? RubyHeight(w) : RubyWidth(w));
  line.rubyExtra = readingWidth > baseWidth ? readingWidth - baseWidth : 0;
  // Saved before the shift below, since the reading is laid out from the unshifted corner.
  line.rubyX = line.x;
  line.rubyY = line.y;
  (w.verticalNow ? line.y : line.x) += line.rubyExtra / 2;
  line.inRuby = true;
  line.rubyOpen = line.i;
  line.rubySlash = slash;
  line.rubyClose = close;
  // The page log receives the group in its source form piece by piece: "(" here, the base from
  // DrawCell, then the separator, the reading and ")" from RunLine.
  AppendPageLog(line.engine, "(");
  line.i += 1;
  return true;
}

void DrawRubyReading(TextLine& line) {
  MessageWindow& w = line.w;
  const std::string_view reading =
      line.text.substr(line.rubySlash + 1, line.rubyClose - line.rubySlash - 1);
  const int cells = int(reading.size()) / 2;
  if (cells == 0) return;
  GlyphStyle style;
  style.face = w.ruby.face.empty() ? w.faceName : w.ruby.face;
  style.width = RubyWidth(w);
  style.height = RubyHeight(w);
  style.bold = true;
  style.vertical = w.verticalNow;
  int slot;
  // Spreads the reading over the base. A horizontal base of 72 pixels with two reading cells gives
  // slots of 2 * 72 / 5 = 28; glyphs 12 wide are centred by 8 and start at 8 and 36. A vertical
  // slot is half of each cell's share but never less than the glyph height, so the glyphs do not
  // overlap.
  if (!w.verticalNow)
    slot = 2 * line.rubyBaseWidth / (int(reading.size()) + 1);
  else
    slot = std::max(line.rubyBaseWidth / cells / 2, style.height);
  const int size = w.verticalNow ? style.height : style.width;
  const int centre = slot > size ? (slot - size) / 2 : 0;
  for (int k = 0; k < cells; ++k) {
    GlyphPlacement at;
    if (!w.verticalNow) {
      at.x = line.rubyX + k * slot + centre;
      at.y = line.rubyY - style.height;
    } else {
      at.x = line.rubyX + w.fontWidth;
      at.y = line.rubyY + k * slot + centre;
    }
    at.rgb = line.Colour();
    at.shadow = w.shadow ? GlyphShadow::kRuby : GlyphShadow::kNone;
    const GlyphCoverage glyph =
        CellCoverage(line.engine, style, reading.substr(std::size_t(k) * 2, 2));
    BlendGlyph(line.engine, line.engine.stage.displayFrame, glyph, at);
    ShowGlyph(line, at, style.width, style.height);
  }
}

// "{" %n,value , $n,text … "}".
void RunAssignments(TextLine& line) {
  Engine& engine = line.engine;
  // The checks below have no recovery of their own and depend on the report not returning.
  auto fail = [&] { ReportScriptError(engine, Msg::kCaptionError, Msg::kBadBraceAssignment); };
  auto blanks = [&] {
    while (line.At(line.i) == ' ' || line.At(line.i) == '\t' || line.At(line.i) == '\n' ||
           line.At(line.i) == '\r')
      ++line.i;
  };
  ++line.i;
  for (;;) {
    blanks();
    const unsigned char sigil = line.At(line.i);
    if (sigil == '}') {
      ++line.i;
      return;
    }
    if (sigil != '%' && sigil != '$') fail();
    ++line.i;
    std::int64_t number = 0;
    if (!IsDigit(line.At(line.i))) fail();
    // Stops at kVariableCount, so a huge number fails the check below instead of wrapping to a
    // valid index.
    while (IsDigit(line.At(line.i)))
      number = std::min<std::int64_t>(number * 10 + (line.At(line.i++) - '0'), kVariableCount);
    if (number >= kVariableCount) fail();
    blanks();
    if (line.At(line.i) != ',') fail();
    ++line.i;
    if (sigil == '%') {
      blanks();
      bool negative = false;
      if (line.At(line.i) == '-') {
        negative = true;
        ++line.i;
      }
      if (!IsDigit(line.At(line.i))) fail();
      std::int64_t value = 0;
      // The cap at 2^32 prevents overflow, and the cast keeps the low 32 bits: 4294967295 is
      // stored as -1, while 4294967296 and anything larger is stored as 0.
      while (IsDigit(line.At(line.i)))
        value =
            std::min<std::int64_t>(value * 10 + (line.At(line.i++) - '0'), std::int64_t{1} << 32);
      engine.vars.num[number] =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -value : value));
    } else {
      std::string value;
      // The text runs to the next "," or "}" and keeps its blanks, unlike the numeric form. A
      // double-byte pair is copied whole, so its second byte is not tested as a delimiter.
      while (!line.AtEnd(line.i) && line.At(line.i) != ',' && line.At(line.i) != '}') {
        if (IsLeadByte(line.At(line.i)) && !line.AtEnd(line.i + 1)) value += line.text[line.i++];
        value += line.text[line.i++];
      }
      engine.vars.str[number] = std::move(value);
    }
    blanks();
    // After a comma the loop checks for "}" again, so a trailing comma is accepted.
    if (line.At(line.i) == ',')
      ++line.i;
    else if (line.At(line.i) != '}')
      fail();
  }
}

// kEndLine makes RunLine return at once, without the new line it adds when the text runs out.
enum class Flow { kGoOn, kEndLine };

// Hands the wait to the textgosub routine: the line ends, `texec` and `return` finish it.
Flow CallTextgosub(TextLine& line, InterruptedWait kind) {
  Engine& engine = line.engine;
  MessageWindow& w = line.w;
  w.textgosubRunning = true;
  w.lastWaitWasPage = kind == InterruptedWait::kPage;
  // Taken before the jump below, because this position is the return address.
  const std::int32_t cursor = engine.script.cursor;
  PushReturn(engine, cursor, Msg::kTextgosubOverflow);
  // Notes whether the script has more of the line behind the click. A cursor outside the buffer
  // counts as a line end.
  if (kind == InterruptedWait::kClick) {
    const std::string& script = engine.script.buffer.text;
    const char c = cursor >= 0 && std::size_t(cursor) < script.size() ? script[cursor] : '\0';
    w.interruptedAtLineEnd = c == '\n' || c == '\r' || c == '\0';
  }
  w.interrupted = kind;
  JumpToLabel(engine, engine.hooks.textgosub.label);
  return Flow::kEndLine;
}

// Kind 1 is the click wait and kind 2 the page wait, which pick cursor settings 0 and 1. An
// absolute offset is the position itself, otherwise it is added to the next cell's corner. Callers
// treat true as an interrupted wait and end the line.
bool Wait(TextLine& line, int kind) {
  Waits& waits = line.engine.waits;
  MessageWindow& w = line.w;
  waits.cursorKind = kind;
  const int c = kind == 2 ? 1 : 0;
  waits.cursorX = w.cursorAbsolute[c] ? w.cursorOffsetX[c] : line.x + w.cursorOffsetX[c];
  waits.cursorY = w.cursorAbsolute[c] ? w.cursorOffsetY[c] : line.y + w.cursorOffsetY[c];
  w.lastWaitWasPage = kind == 2;
  return WaitAtMarker(line.engine);
}

Flow ClickWait(TextLine& line) {
  MessageWindow& w = line.w;
  // Tested before the copy, so while the rest of the page is instant the gathered area keeps
  // growing.
  if (w.restOfPageInstant) return Flow::kGoOn;
  // The text has to be in the window before the player is asked to click.
  PresentDrawn(line);
  if (w.clickPageMode || w.textMode == 0) return Flow::kGoOn;
  if (line.engine.hooks.textgosub.on) return CallTextgosub(line, InterruptedWait::kClick);
  if (Wait(line, 1)) {
    w.interrupted = InterruptedWait::kClick;
    return Flow::kEndLine;
  }
  return Flow::kGoOn;
}

Flow PageWait(TextLine& line) {
  MessageWindow& w = line.w;
  // A requested change of direction takes effect at the page's end, before NewPage and
  // PlaceAtCursor set up the next one.
  w.verticalNow = w.verticalRequested;
  w.restOfPageInstant = false;
  if (w.textMode == 0) return Flow::kGoOn;
  PresentDrawn(line);
  if (line.engine.hooks.textgosub.on) return CallTextgosub(line, InterruptedWait::kPage);
  if (Wait(line, 2)) {
    w.interrupted = InterruptedWait::kPage;
    return Flow::kEndLine;
  }
  CommitPage(line.engine);
  NewPage(line.engine);
  PlaceAtCursor(line);
  // The new page is still empty, so the end of the text must not add a blank line to it.
  line.drawnSincePageWait = false;
  return Flow::kGoOn;
}

void CellDelay(TextLine& line, std::uint32_t start) {
  Engine& engine = line.engine;
  MessageWindow& w = line.w;
  if (line.instant || w.restOfPageInstant || line.clickedThrough) return;
  // Speed -1 means the player's choice among three menu speeds; the index is clamped to that
  // range.
  const std::int32_t speed =
      w.speed == -1 ? w.settings.speeds[std::clamp(w.settings.speedChoice, 0, 2)] : w.speed;
  const std::uint32_t delay = static_cast<std::uint32_t>(std::max(speed, 0));
  Window& window = engine.platform.window;
  // The start was taken before the glyph was drawn, so drawing time counts towards the delay.
  while (engine.platform.clock.NowMs() - start <= delay && !engine.waits.skipMode) {
    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    const bool enter = engine.host.lastEvent == static_cast<int>(EventType::kCharacter) &&
                       engine.host.lastEventValue == '\r';
    // The last event may be left over from an earlier message, so it counts only when this pump
    // handled one.
    if (handled && (engine.waits.leftClick || SkipKeyHeld(engine) || enter)) {
      line.clickedThrough = true;
      // Unlike clickedThrough, this lasts beyond the line, until PageWait resets it.
      if (w.settings.clickSkipPage) w.restOfPageInstant = true;
      return;
    }
    AnimationTick(engine);
  }
}

// Advances past the drawn cell; wraps early by the kinsoku count. At a page-ending click
// character a full last line is no overflow.
void Advance(TextLine& line, int kinsokuCells, bool pageEndsHere) {
  MessageWindow& w = line.w;
  (w.verticalNow ? line.y : line.x) += w.verticalNow ? w.pitchY : w.pitchX;
  ++w.column;
  const int limit = w.verticalNow ? w.lines : w.charsPerLine;
  // kinsokuCells extra cells must fit as well. With limit 20 and column 18, one extra cell carries
  // on, while two reach 20 and wrap early.
  if (w.column + kinsokuCells < limit) return;
  ++w.line;
  w.column = 0;
  if (w.line >= w.lines && !pageEndsHere)
    ReportScriptError(line.engine, Msg::kCaptionError, Msg::kTextOverflowsWindow);
  // Indented cells are logged too, as a "\" and one full-width space each.
  if (w.indent > 0) {
    AppendPageLog(line.engine, "\\");
    w.column += w.indent;
    for (int k = 0; k < w.indent; ++k) AppendPageLog(line.engine, kFullWidthSpace);
  }
  // Recomputed from column and line, which also drops any ruby shift carried in the pixel
  // position.
  PlaceAtCursor(line);
}

// Moves the script back behind the click character, so that the rest of the line is read
// again after the textgosub routine (only when the script holds the line's tail as is).
void RewindToClickCharacter(TextLine& line) {
  Engine& engine = line.engine;
  const std::string_view rest = line.text.substr(line.i);
  const std::int32_t cursor = engine.script.cursor;
  const std::string& script = engine.script.buffer.text;
  if (rest.empty() || cursor < std::int32_t(rest.size()) || std::size_t(cursor) > script.size())
    return;
  // With a tail of 4 bytes and the cursor at 100, bytes 96 to 99 are compared and the cursor goes
  // back to 96. If they differ, it stays.
  if (std::string_view(script).substr(std::size_t(cursor) - rest.size(), rest.size()) == rest)
    engine.script.cursor = cursor - std::int32_t(rest.size());
}

Flow DrawCell(TextLine& line) {
  Engine& engine = line.engine;
  MessageWindow& w = line.w;
  if (w.textMode == 0) ReportScriptError(engine, Msg::kCaptionErrorBang, Msg::kTextModeOff);
  const std::int64_t x = line.x, y = line.y;
  // The far edge must stay strictly inside: on a screen 640 wide with a font width of 24, x 615
  // passes and 616 stops with the message.
  if (x < 0 || y < 0 || x + w.fontWidth >= ScreenWidth(engine) ||
      y + w.fontHeight >= ScreenHeight(engine) || x < line.clip.left || y < line.clip.top ||
      x + w.fontWidth >= line.clip.right || y + w.fontHeight >= line.clip.bottom)
    ReportScriptError(engine, Msg::kCaptionErrorBang, Msg::kTextOutsideWindow);
  // A single byte left at the end is not drawn.
  if (line.AtEnd(line.i + 1)) return Flow::kEndLine;
  const std::size_t bytes = CellBytes(line.text, line.i);
  const std::string_view cell = line.text.substr(line.i, bytes);
  AppendPageLog(engine, cell);
  const bool timed = !line.instant && !engine.waits.skipMode;
  const std::uint32_t start = timed ? engine.platform.clock.NowMs() : 0;

  GlyphPlacement at;
  at.x = line.x;
  at.y = line.y;
  at.rgb = line.Colour();
  at.shadow = WindowShadow(w);
  at.dx = w.shadowOffset.dx;
  at.dy = w.shadowOffset.dy;
  SetMessageStyle(w, line.style);
  const GlyphCoverage glyph = CellCoverage(engine, line.style, cell);
  BlendGlyph(engine, engine.stage.displayFrame, glyph, at);
  ShowGlyph(line, at, w.fontWidth, w.fontHeight);
  if (timed) CellDelay(line, start);
  line.drawnSincePageWait = true;
  line.i += bytes;

  // Look ahead for kinsoku and the clickstr rule.
  int m = 0;
  bool waitNext = false;
  // The cells ahead, in place (a pair takes two bytes, so half the look-ahead bytes at most).
  std::array<std::string_view, kLookAhead / 2> ahead;
  std::size_t aheadCount = 0;
  const std::size_t stop = std::min(line.text.size(), line.i + kLookAhead);
  // Single bytes between the pairs are passed over. Only an "@" or "\" ahead of the first pair
  // means that a written wait already follows this cell.
  for (std::size_t k = line.i; k < stop; ++k) {
    const unsigned char c = line.At(k);
    if (IsLeadByte(c) && k + 1 < line.text.size()) {
      ahead[aheadCount++] = line.text.substr(k, 2);
      ++k;
    } else if ((c == '@' || c == '\\') && aheadCount == 0) {
      waitNext = true;
    }
  }
  const TextSettings& s = w.settings;
  if (!w.kinsokuOff) {
    // Grows m while cell m must not end a line or cell m + 1 must not start one. If only one cell
    // still fits and the one after it may not start a line, m is 1 and Advance wraps now, taking
    // both to the next line.
    while (std::size_t(m) + 1 < aheadCount) {
      if ((!s.kinsokuEnd.empty() && InCharacterSet(s.kinsokuEnd, ahead[m])) ||
          (!s.kinsokuStart.empty() && InCharacterSet(s.kinsokuStart, ahead[m + 1])))
        ++m;
      else
        break;
    }
  }
  const bool clickCharacter = !line.noClickNext && InCharacterSet(s.clickChars, cell);
  line.noClickNext = false;
  // A written wait replaces the automatic one, and of several click characters in a row only the
  // last one waits.
  const bool clickWait =
      clickCharacter && !waitNext && !(aheadCount != 0 && InCharacterSet(s.clickChars, ahead[0]));
  const bool pageWait = clickWait && w.line >= w.lines - w.clickstrLines;
  Advance(line, m, pageWait);
  if (!clickWait) return Flow::kGoOn;
  // Must come before the wait, because CallTextgosub saves the script cursor as the return address
  // and abandons the rest of this line.
  if (engine.hooks.textgosub.on) RewindToClickCharacter(line);
  return pageWait ? PageWait(line) : ClickWait(line);
}

// The "!" tags; false when the "!" is to be ignored.
bool SpeedOrWaitTag(TextLine& line) {
  MessageWindow& w = line.w;
  const unsigned char kind = line.At(line.i + 1);
  // Tested ahead of the numbered form, where "d" would fail as a number.
  if (kind == 's' && line.At(line.i + 2) == 'd') {
    w.speed = w.speedMenuItem ? w.settings.dialogSpeed : -1;
    line.i += 3;
    return true;
  }
  if (kind != 's' && kind != 'w' && kind != 'd') return false;
  std::size_t k = line.i + 2;
  const auto value = ReadInlineNumber(line, k);
  // RunLine then skips only the "!", and the letter behind it is read as text.
  if (!value) return false;
  line.i = k;
  if (kind == 's')
    w.speed = *value;
  else
    TimedWait(line.engine, *value, kind == 'd');
  return true;
}

Flow RunLine(TextLine& line) {
  Engine& engine = line.engine;
  MessageWindow& w = line.w;
  for (;;) {
    if (line.AtEnd(line.i)) {
      if (line.drawnSincePageWait && w.column != 0) NewLine(engine);
      return Flow::kGoOn;
    }
    const unsigned char c = line.At(line.i);
    // An odd base may step over the separator; the reading starts there all the same.
    if (line.inRuby && line.i >= line.rubySlash && line.i < line.rubyClose) {
      // Bytes times half a pitch: 4 base bytes at pitch 24 give 48, plus the extra width of the
      // reading.
      line.rubyBaseWidth = line.rubyExtra + int(line.rubySlash - line.rubyOpen - 1) * w.pitchX / 2;
      AppendPageLog(engine, line.text.substr(line.rubySlash, line.rubyClose - line.rubySlash));
      line.i = line.rubyClose;
      continue;
    }
    if (line.inRuby && line.i == line.rubyClose) {
      // Whole pitches of extra width count as columns, so wrapping allows for them: 30 extra
      // pixels at pitch 24 add one.
      w.column += w.pitchX != 0 ? line.rubyExtra / w.pitchX : 0;
      (w.verticalNow ? line.y : line.x) += line.rubyExtra / 2;
      DrawRubyReading(line);
      AppendPageLog(engine, ")");
      line.inRuby = false;
      ++line.i;
      continue;
    }
    switch (c) {
      case '\t':
      case ' ': ++line.i; continue;
      case '!':
        if (!SpeedOrWaitTag(line)) ++line.i;
        continue;
      case '#':
        w.textColour = ColourChannels(ParseColour(engine, line.text.substr(line.i + 1, 6)));
        line.i = std::min(line.text.size(), line.i + 7);
        continue;
      case '&': {
        std::size_t k = line.i + 1;
        if (IsDigit(line.At(k))) {
          // A digit was just seen, so the result holds a value.
          const std::int32_t n = *ReadInlineNumber(line, k);
          // Numbers outside the table leave the colour as it is.
          if (n >= 0 && n < 256) w.textColour = ColourChannels(w.colourTable[n]);
          line.i = k;
          continue;
        }
        break;
      }
      case '(':
        if (!line.inRuby && StartRuby(line)) continue;
        break;
      case '/':
        if (!line.AtEnd(line.i + 1))
          ReportScriptError(engine, Msg::kCaptionError, Msg::kSlashNotLast);
        // Leaves without a new line, so the next text carries on in the same row.
        return Flow::kGoOn;
      case '<':
        if (!line.inLink) {
          StartLink(line);
          continue;
        }
        break;
      case '>':
        if (line.inLink) {
          EndLink(line);
          ++line.i;
          continue;
        }
        break;
      case '@':
        // Stepped over first, so the marker is not met again after the wait.
        ++line.i;
        if (ClickWait(line) == Flow::kEndLine) return Flow::kEndLine;
        continue;
      case '\\':
        ++line.i;
        // The line ends whatever the wait returns, so text behind "\" is not shown.
        PageWait(line);
        return Flow::kEndLine;
      case '_':
        // "_" before a wait marker drops the marker as well.
        if (line.At(line.i + 1) == '@' || line.At(line.i + 1) == '\\') {
          line.i += 2;
        } else {
          line.noClickNext = true;
          ++line.i;
        }
        continue;
      case '{': RunAssignments(line); continue;
      default: break;
    }
    if (DrawCell(line) == Flow::kEndLine) return Flow::kEndLine;
  }
}

}  // namespace

void DisplayText(Engine& engine, std::string_view text) {
  engine.platform.transcript.Record("text", text);
  MessageWindow& w = engine.text;
  // The direction can change here only while the page is empty, so one page never mixes the two
  // layouts.
  if (w.column == 0 && w.line == 0) w.verticalNow = w.verticalRequested;
  w.lastLineCells = static_cast<int>(text.size() / 2);
  if (!w.visible) ShowMessageWindow(engine, true);
  // Skip mode's glyphs and pages need not reach the window before something looks.
  const PresentHolding holding(engine, true);
  TextLine line(engine, text);
  const std::int32_t speed =
      w.speed == -1 ? w.settings.speeds[std::clamp(w.settings.speedChoice, 0, 2)] : w.speed;
  line.instant = speed == 0;
  line.clip = Rect{std::max(w.winX1, 0), std::max(w.winY1, 0),
                   std::min(w.winX2, ScreenWidth(engine)), std::min(w.winY2, ScreenHeight(engine))};
  // With no visible part of the window, nothing is parsed, so the line's tags and assignments do
  // not run either.
  if (line.clip.left >= line.clip.right || line.clip.top >= line.clip.bottom) return;
  PlaceAtCursor(line);
  RunLine(line);
  // Copies what speed 0 gathered since the last wait; without gathered text it does nothing.
  PresentDrawn(line);
}

}  // namespace korv
