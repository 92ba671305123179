// DisplayText: one text line laid out cell by cell, with its inline tags, waits, ruby, links
// and line breaking.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "graphics/animation.h"
#include "graphics/stage.h"
#include "script/setting_args.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/waits.h"

namespace korv {
namespace {

constexpr std::size_t kLookAhead = 128;
constexpr const char* kFullWidthSpace = "\xA1\xA1";

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

struct Line {
  Engine& engine;
  MessageWindow& w;
  std::string_view text;
  std::size_t i = 0;
  int x = 0, y = 0;
  bool instant = false;
  bool clickedThrough = false;
  bool drawnSincePageWait = true;
  bool noClickNext = false;
  Rect clip;  // window rectangle clamped to the screen
  // ruby group
  bool inRuby = false;
  std::size_t rubyOpen = 0, rubySlash = 0, rubyClose = 0;
  int rubyX = 0, rubyY = 0, rubyExtra = 0, rubyBaseWidth = 0;
  // Text drawn at speed 0 and not yet copied to the window (right and bottom exclusive). The
  // rest of the window rectangle holds what the window shows already, so copying this part
  // gives the same picture as copying the whole rectangle.
  std::int64_t drawnLeft = 0, drawnTop = 0, drawnRight = 0, drawnBottom = 0;
  bool drawn = false;
  // link
  bool inLink = false;
  TextLink link;

  Line(Engine& e, std::string_view t) : engine(e), w(e.text), text(t) {}

  unsigned char At(std::size_t k) const {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  }
  bool AtEnd(std::size_t k) const { return k >= text.size(); }
  std::array<int, 3> Colour() const {
    return inLink ? ColourChannels(w.settings.linkColours[0]) : w.textColour;
  }
};

void NoteDrawn(Line& l, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  if (!l.drawn) {
    l.drawnLeft = x, l.drawnTop = y, l.drawnRight = x + w, l.drawnBottom = y + h;
    l.drawn = true;
    return;
  }
  l.drawnLeft = std::min(l.drawnLeft, x);
  l.drawnTop = std::min(l.drawnTop, y);
  l.drawnRight = std::max(l.drawnRight, x + w);
  l.drawnBottom = std::max(l.drawnBottom, y + h);
}

// Copies what was drawn since the last copy (speed 0) to the window.
void PresentDrawn(Line& l) {
  if (!l.drawn) return;
  l.drawn = false;
  Rect window;
  if (!WindowRect(l.engine, window)) return;
  const std::int64_t left = std::max<std::int64_t>(l.drawnLeft, window.left);
  const std::int64_t top = std::max<std::int64_t>(l.drawnTop, window.top);
  const std::int64_t right = std::min<std::int64_t>(l.drawnRight, std::int64_t{window.right});
  const std::int64_t bottom = std::min<std::int64_t>(l.drawnBottom, std::int64_t{window.bottom});
  if (left >= right || top >= bottom) return;
  PresentArea(l.engine, int(left), int(top), int(right - left), int(bottom - top));
}

// The area a glyph and its shadow touch.
void ShowGlyph(Line& l, const GlyphPlacement& at, int w, int h) {
  std::int64_t x = at.x, y = at.y, right = std::int64_t{at.x} + w, bottom = std::int64_t{at.y} + h;
  if (at.shadow == GlyphShadow::kOffset) {
    x = std::min(x, x + at.dx), y = std::min(y, y + at.dy);
    right = std::max(right, right + at.dx), bottom = std::max(bottom, bottom + at.dy);
  } else if (at.shadow != GlyphShadow::kNone) {
    ++right;
  }
  if (l.instant) {
    NoteDrawn(l, x, y, right - x, bottom - y);
    return;
  }
  const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
  if (right > left && bottom > top)
    PresentArea(l.engine, int(left), int(top), int(std::min<std::int64_t>(right - left, 1 << 20)),
                int(std::min<std::int64_t>(bottom - top, 1 << 20)));
}

void PlaceAtCursor(Line& l) {
  const MessageWindow& w = l.w;
  if (!w.verticalNow) {
    l.x = w.textLeft + w.pitchX * w.column;
    l.y = w.textTop + w.pitchY * w.line + (w.ruby.on ? w.pitchY - w.fontHeight : 0);
  } else {
    l.x = w.textLeft + w.pitchX * (w.charsPerLine - w.line - 1) +
          (w.ruby.on ? w.fontWidth - w.pitchX : 0);
    l.y = w.textTop + w.pitchY * w.column;
  }
}

// Digits at k (or "%" and a variable number): the value, and k moved behind them.
std::optional<std::int32_t> ReadInlineNumber(Line& l, std::size_t& k) {
  bool variable = false;
  if (l.At(k) == '%') {
    variable = true;
    ++k;
  }
  if (!IsDigit(l.At(k))) return std::nullopt;
  std::int64_t value = 0;
  while (IsDigit(l.At(k))) {
    value = std::min<std::int64_t>(value * 10 + (l.At(k) - '0'), std::numeric_limits<std::int32_t>::max());
    ++k;
  }
  if (!variable) return static_cast<std::int32_t>(value);
  return value < kVariableCount ? l.engine.vars.num[value] : 0;
}

void EndLink(Line& l) {
  MessageWindow& w = l.w;
  l.link.endX = l.x - 1;
  if (l.link.endX < w.textLeft) l.link.endX = w.pitchX * w.charsPerLine + w.textLeft - 1;
  l.link.slot.clear();
  l.inLink = false;
  if (static_cast<int>(w.links.size()) < kMaxLinks) w.links.push_back(l.link);
}

void StartLink(Line& l) {
  MessageWindow& w = l.w;
  std::size_t k = l.i + 1;
  std::int32_t number;
  if (const auto digits = IsDigit(l.At(k)) ? ReadInlineNumber(l, k) : std::nullopt) {
    number = *digits;
    w.nextLinkNumber = number;
  } else {
    number = w.nextLinkNumber == -2000 ? w.linkNumberBase : w.nextLinkNumber;
    w.nextLinkNumber = number == std::numeric_limits<std::int32_t>::max() ? number : number + 1;
  }
  l.link = TextLink{};
  l.link.number = number;
  l.link.startX = l.x;
  l.link.startY = l.y;
  for (std::size_t p = k; !l.AtEnd(p) && l.At(p) != '>'; ++p) {
    if (IsLeadByte(l.At(p)) && !l.AtEnd(p + 1)) {
      if (l.link.text.size() + 2 <= kSettingTextCapacity) l.link.text += l.text.substr(p, 2);
      ++p;
    }
  }
  l.inLink = true;
  l.i = k;
}

// "(" base "/" reading ")": false when the group is not whole (the "(" is then text).
bool StartRuby(Line& l) {
  std::size_t k = l.i + 1, slash = 0;
  for (; !l.AtEnd(k); ++k) {
    const unsigned char c = l.At(k);
    if (IsLeadByte(c)) { ++k; continue; }
    if (c == '/') { slash = k; break; }
    if (c == ')') return false;
  }
  if (slash == 0) return false;
  std::size_t close = 0;
  for (k = slash + 1; !l.AtEnd(k); ++k) {
    if (IsLeadByte(l.At(k))) { ++k; continue; }
    if (l.At(k) == ')') { close = k; break; }
  }
  if (close == 0) return false;
  MessageWindow& w = l.w;
  const int baseCells = int(slash - l.i - 1) / 2, readingCells = int(close - slash - 1) / 2;
  const int baseWidth = baseCells * (w.verticalNow ? w.fontHeight : w.fontWidth);
  const int readingWidth = readingCells * (w.verticalNow ? RubyHeight(w) : RubyWidth(w));
  l.rubyExtra = readingWidth > baseWidth ? readingWidth - baseWidth : 0;
  l.rubyX = l.x;
  l.rubyY = l.y;
  (w.verticalNow ? l.y : l.x) += l.rubyExtra / 2;
  l.inRuby = true;
  l.rubyOpen = l.i;
  l.rubySlash = slash;
  l.rubyClose = close;
  AppendPageLog(l.engine, "(");
  l.i += 1;
  return true;
}

void DrawRubyReading(Line& l) {
  MessageWindow& w = l.w;
  const std::string_view reading = l.text.substr(l.rubySlash + 1, l.rubyClose - l.rubySlash - 1);
  const int cells = int(reading.size()) / 2;
  if (cells == 0) return;
  GlyphStyle style;
  style.face = w.ruby.face.empty() ? w.faceName : w.ruby.face;
  style.width = RubyWidth(w);
  style.height = RubyHeight(w);
  style.bold = true;
  style.vertical = w.verticalNow;
  int slot;
  if (!w.verticalNow) slot = 2 * l.rubyBaseWidth / (int(reading.size()) + 1);
  else slot = std::max(l.rubyBaseWidth / cells / 2, style.height);
  const int size = w.verticalNow ? style.height : style.width;
  const int centre = slot > size ? (slot - size) / 2 : 0;
  for (int k = 0; k < cells; ++k) {
    GlyphPlacement at;
    if (!w.verticalNow) {
      at.x = l.rubyX + k * slot + centre;
      at.y = l.rubyY - style.height;
    } else {
      at.x = l.rubyX + w.fontWidth;
      at.y = l.rubyY + k * slot + centre;
    }
    at.rgb = l.Colour();
    at.shadow = w.shadow ? GlyphShadow::kRuby : GlyphShadow::kNone;
    const GlyphCoverage glyph = CellCoverage(l.engine, style, reading.substr(std::size_t(k) * 2, 2));
    BlendGlyph(l.engine, l.engine.stage.displayFrame, glyph, at);
    ShowGlyph(l, at, style.width, style.height);
  }
}

// "{" %n,value , $n,text … "}".
void RunAssignments(Line& l) {
  Engine& engine = l.engine;
  auto fail = [&] { ReportScriptError(engine, Msg::kCaptionError, Msg::kBadBraceAssignment); };
  auto blanks = [&] {
    while (l.At(l.i) == ' ' || l.At(l.i) == '\t' || l.At(l.i) == '\n' || l.At(l.i) == '\r') ++l.i;
  };
  ++l.i;
  for (;;) {
    blanks();
    const unsigned char sigil = l.At(l.i);
    if (sigil == '}') { ++l.i; return; }
    if (sigil != '%' && sigil != '$') fail();
    ++l.i;
    std::int64_t number = 0;
    if (!IsDigit(l.At(l.i))) fail();
    while (IsDigit(l.At(l.i))) number = std::min<std::int64_t>(number * 10 + (l.At(l.i++) - '0'), kVariableCount);
    if (number >= kVariableCount) fail();
    blanks();
    if (l.At(l.i) != ',') fail();
    ++l.i;
    if (sigil == '%') {
      blanks();
      bool negative = false;
      if (l.At(l.i) == '-') { negative = true; ++l.i; }
      if (!IsDigit(l.At(l.i))) fail();
      std::int64_t value = 0;
      while (IsDigit(l.At(l.i)))
        value = std::min<std::int64_t>(value * 10 + (l.At(l.i++) - '0'), std::int64_t{1} << 32);
      engine.vars.num[number] = static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -value : value));
    } else {
      std::string value;
      while (!l.AtEnd(l.i) && l.At(l.i) != ',' && l.At(l.i) != '}') {
        if (IsLeadByte(l.At(l.i)) && !l.AtEnd(l.i + 1)) value += l.text[l.i++];
        value += l.text[l.i++];
      }
      engine.vars.str[number] = std::move(value);
    }
    blanks();
    if (l.At(l.i) == ',') ++l.i;
    else if (l.At(l.i) != '}') fail();
  }
}

enum class Flow { kGoOn, kEndLine };

// Hands the wait to the textgosub routine: the line ends, `texec` and `return` finish it.
Flow CallTextgosub(Line& l, InterruptedWait kind) {
  Engine& engine = l.engine;
  MessageWindow& w = l.w;
  w.textgosubRunning = true;
  w.lastWaitWasPage = kind == InterruptedWait::kPage;
  const std::int32_t cursor = engine.script.cursor;
  PushReturn(engine, cursor, Msg::kTextgosubOverflow);
  if (kind == InterruptedWait::kClick) {
    const std::string& script = engine.script.buffer.text;
    const char c = cursor >= 0 && std::size_t(cursor) < script.size() ? script[cursor] : '\0';
    w.interruptedAtLineEnd = c == '\n' || c == '\r' || c == '\0';
  }
  w.interrupted = kind;
  JumpToLabel(engine, engine.hooks.textgosub.label);
  return Flow::kEndLine;
}

bool Wait(Line& l, int kind) {
  Waits& waits = l.engine.waits;
  MessageWindow& w = l.w;
  waits.cursorKind = kind;
  waits.cursorX = w.cursorAbsolute ? w.cursorOffsetX : l.x + w.cursorOffsetX;
  waits.cursorY = w.cursorAbsolute ? w.cursorOffsetY : l.y + w.cursorOffsetY;
  w.lastWaitWasPage = kind == 2;
  return WaitAtMarker(l.engine);
}

Flow ClickWait(Line& l) {
  MessageWindow& w = l.w;
  if (w.restOfPageInstant) return Flow::kGoOn;
  PresentDrawn(l);
  if (w.clickPageMode || w.textMode == 0) return Flow::kGoOn;
  if (l.engine.hooks.textgosub.on) return CallTextgosub(l, InterruptedWait::kClick);
  if (Wait(l, 1)) {
    w.interrupted = InterruptedWait::kClick;
    return Flow::kEndLine;
  }
  return Flow::kGoOn;
}

Flow PageWait(Line& l) {
  MessageWindow& w = l.w;
  w.verticalNow = w.verticalRequested;
  w.restOfPageInstant = false;
  if (w.textMode == 0) return Flow::kGoOn;
  PresentDrawn(l);
  if (l.engine.hooks.textgosub.on) return CallTextgosub(l, InterruptedWait::kPage);
  if (Wait(l, 2)) {
    w.interrupted = InterruptedWait::kPage;
    return Flow::kEndLine;
  }
  CommitPage(l.engine);
  NewPage(l.engine);
  PlaceAtCursor(l);
  l.drawnSincePageWait = false;
  return Flow::kGoOn;
}

void CellDelay(Line& l, std::uint32_t start) {
  Engine& engine = l.engine;
  MessageWindow& w = l.w;
  if (l.instant || w.restOfPageInstant || l.clickedThrough) return;
  const std::int32_t speed = w.speed == -1 ? w.settings.speeds[std::clamp(w.settings.speedChoice, 0, 2)] : w.speed;
  const std::uint32_t delay = static_cast<std::uint32_t>(std::max(speed, 0));
  Window& window = engine.platform.window;
  while (engine.platform.clock.NowMs() - start <= delay && !engine.waits.skipMode) {
    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    const bool enter = engine.host.lastEvent == static_cast<int>(EventType::kCharacter) &&
                       engine.host.lastEventValue == '\r';
    if (handled && (engine.waits.leftClick || SkipKeyHeld(engine) || enter)) {
      l.clickedThrough = true;
      if (w.settings.clickSkipPage) w.restOfPageInstant = true;
      return;
    }
    AnimationTick(engine);
  }
}

// Advances past the drawn cell; wraps early by the kinsoku count. At a page-ending click
// character a full last line is no overflow.
void Advance(Line& l, int m, bool pageEndsHere) {
  MessageWindow& w = l.w;
  (w.verticalNow ? l.y : l.x) += w.verticalNow ? w.pitchY : w.pitchX;
  ++w.column;
  const int limit = w.verticalNow ? w.lines : w.charsPerLine;
  if (w.column + m < limit) return;
  ++w.line;
  w.column = 0;
  if (w.line >= w.lines && !pageEndsHere)
    ReportScriptError(l.engine, Msg::kCaptionError, Msg::kTextOverflowsWindow);
  if (w.indent > 0) {
    AppendPageLog(l.engine, "\\");
    w.column += w.indent;
    for (int k = 0; k < w.indent; ++k) AppendPageLog(l.engine, kFullWidthSpace);
  }
  PlaceAtCursor(l);
}

// Moves the script back behind the click character, so that the rest of the line is read
// again after the textgosub routine (only when the script holds the line's tail as is).
void RewindToClickCharacter(Line& l) {
  Engine& engine = l.engine;
  const std::string_view rest = l.text.substr(l.i);
  const std::int32_t cursor = engine.script.cursor;
  const std::string& script = engine.script.buffer.text;
  if (rest.empty() || cursor < std::int32_t(rest.size()) || std::size_t(cursor) > script.size()) return;
  if (std::string_view(script).substr(std::size_t(cursor) - rest.size(), rest.size()) == rest)
    engine.script.cursor = cursor - std::int32_t(rest.size());
}

Flow DrawCell(Line& l) {
  Engine& engine = l.engine;
  MessageWindow& w = l.w;
  if (w.textMode == 0) ReportScriptError(engine, Msg::kCaptionErrorBang, Msg::kTextModeOff);
  const std::int64_t x = l.x, y = l.y;
  if (x < 0 || y < 0 || x + w.fontWidth >= ScreenWidth(engine) ||
      y + w.fontHeight >= ScreenHeight(engine) || x < l.clip.left || y < l.clip.top ||
      x + w.fontWidth >= l.clip.right || y + w.fontHeight >= l.clip.bottom)
    ReportScriptError(engine, Msg::kCaptionErrorBang, Msg::kTextOutsideWindow);
  if (l.AtEnd(l.i + 1)) return Flow::kEndLine;
  const std::string_view cell = l.text.substr(l.i, 2);
  AppendPageLog(engine, cell);
  const bool timed = !l.instant && !engine.waits.skipMode;
  const std::uint32_t start = timed ? engine.platform.clock.NowMs() : 0;

  GlyphPlacement at;
  at.x = l.x;
  at.y = l.y;
  at.rgb = l.Colour();
  at.shadow = WindowShadow(w);
  at.dx = w.shadowOffset.dx;
  at.dy = w.shadowOffset.dy;
  const GlyphCoverage glyph = CellCoverage(engine, MessageStyle(w), cell);
  BlendGlyph(engine, engine.stage.displayFrame, glyph, at);
  ShowGlyph(l, at, w.fontWidth, w.fontHeight);
  if (timed) CellDelay(l, start);
  l.drawnSincePageWait = true;
  l.i += 2;

  // Look ahead for kinsoku and the clickstr rule.
  int m = 0;
  bool waitNext = false;
  std::vector<std::string_view> ahead;
  const std::size_t stop = std::min(l.text.size(), l.i + kLookAhead);
  for (std::size_t k = l.i; k < stop; ++k) {
    const unsigned char c = l.At(k);
    if (IsLeadByte(c) && k + 1 < l.text.size()) {
      ahead.push_back(l.text.substr(k, 2));
      ++k;
    } else if ((c == '@' || c == '\\') && ahead.empty()) {
      waitNext = true;
    }
  }
  const TextSettings& s = w.settings;
  if (!w.kinsokuOff) {
    while (std::size_t(m) + 1 < ahead.size()) {
      if ((!s.kinsokuEnd.empty() && InCharacterSet(s.kinsokuEnd, ahead[m])) ||
          (!s.kinsokuStart.empty() && InCharacterSet(s.kinsokuStart, ahead[m + 1])))
        ++m;
      else
        break;
    }
  }
  const bool clickCharacter = !l.noClickNext && InCharacterSet(s.clickChars, cell);
  l.noClickNext = false;
  const bool clickWait = clickCharacter && !waitNext &&
                         !(!ahead.empty() && InCharacterSet(s.clickChars, ahead[0]));
  const bool pageWait = clickWait && w.line >= w.lines - w.clickstrLines;
  Advance(l, m, pageWait);
  if (!clickWait) return Flow::kGoOn;
  if (engine.hooks.textgosub.on) RewindToClickCharacter(l);
  return pageWait ? PageWait(l) : ClickWait(l);
}

// The "!" tags; false when the "!" is to be ignored.
bool SpeedOrWaitTag(Line& l) {
  MessageWindow& w = l.w;
  const unsigned char kind = l.At(l.i + 1);
  if (kind == 's' && l.At(l.i + 2) == 'd') {
    w.speed = w.speedMenuItem ? w.settings.speeds[0] : -1;
    l.i += 3;
    return true;
  }
  if (kind != 's' && kind != 'w' && kind != 'd') return false;
  std::size_t k = l.i + 2;
  const auto value = ReadInlineNumber(l, k);
  if (!value) return false;
  l.i = k;
  if (kind == 's') w.speed = *value;
  else TimedWait(l.engine, *value, kind == 'd');
  return true;
}

Flow RunLine(Line& l) {
  Engine& engine = l.engine;
  MessageWindow& w = l.w;
  for (;;) {
    if (l.AtEnd(l.i)) {
      if (l.drawnSincePageWait && w.column != 0) NewLine(engine);
      return Flow::kGoOn;
    }
    const unsigned char c = l.At(l.i);
    // An odd base may step over the separator; the reading starts there all the same.
    if (l.inRuby && l.i >= l.rubySlash && l.i < l.rubyClose) {
      l.rubyBaseWidth = l.rubyExtra + int(l.rubySlash - l.rubyOpen - 1) * w.pitchX / 2;
      AppendPageLog(engine, l.text.substr(l.rubySlash, l.rubyClose - l.rubySlash));
      l.i = l.rubyClose;
      continue;
    }
    if (l.inRuby && l.i == l.rubyClose) {
      w.column += w.pitchX != 0 ? l.rubyExtra / w.pitchX : 0;
      (w.verticalNow ? l.y : l.x) += l.rubyExtra / 2;
      DrawRubyReading(l);
      AppendPageLog(engine, ")");
      l.inRuby = false;
      ++l.i;
      continue;
    }
    switch (c) {
      case '\t': case ' ':
        ++l.i;
        continue;
      case '!':
        if (!SpeedOrWaitTag(l)) ++l.i;
        continue;
      case '#':
        w.textColour = ColourChannels(ParseColour(engine, l.text.substr(l.i + 1, 6)));
        l.i = std::min(l.text.size(), l.i + 7);
        continue;
      case '&': {
        std::size_t k = l.i + 1;
        if (IsDigit(l.At(k))) {
          const std::int32_t n = *ReadInlineNumber(l, k);
          // Numbers outside the table leave the colour as it is.
          if (n >= 0 && n < 256) w.textColour = ColourChannels(w.colourTable[n]);
          l.i = k;
          continue;
        }
        break;
      }
      case '(':
        if (!l.inRuby && StartRuby(l)) continue;
        break;
      case '/':
        if (!l.AtEnd(l.i + 1)) ReportScriptError(engine, Msg::kCaptionError, Msg::kSlashNotLast);
        return Flow::kGoOn;
      case '<':
        if (!l.inLink) {
          StartLink(l);
          continue;
        }
        break;
      case '>':
        if (l.inLink) {
          EndLink(l);
          ++l.i;
          continue;
        }
        break;
      case '@':
        ++l.i;
        if (ClickWait(l) == Flow::kEndLine) return Flow::kEndLine;
        continue;
      case '\\':
        ++l.i;
        PageWait(l);
        return Flow::kEndLine;
      case '_':
        if (l.At(l.i + 1) == '@' || l.At(l.i + 1) == '\\') {
          l.i += 2;
        } else {
          l.noClickNext = true;
          ++l.i;
        }
        continue;
      case '{':
        RunAssignments(l);
        continue;
      default:
        break;
    }
    if (DrawCell(l) == Flow::kEndLine) return Flow::kEndLine;
  }
}

}  // namespace

void DisplayText(Engine& engine, std::string_view text) {
  engine.platform.transcript.Record("text", text);
  MessageWindow& w = engine.text;
  if (w.column == 0 && w.line == 0) w.verticalNow = w.verticalRequested;
  w.lastLineCells = static_cast<int>(text.size() / 2);
  if (!w.visible) ShowMessageWindow(engine, true);
  Line l(engine, text);
  const std::int32_t speed = w.speed == -1 ? w.settings.speeds[std::clamp(w.settings.speedChoice, 0, 2)] : w.speed;
  l.instant = speed == 0;
  l.clip = Rect{std::max(w.winX1, 0), std::max(w.winY1, 0), std::min(w.winX2, ScreenWidth(engine)),
                std::min(w.winY2, ScreenHeight(engine))};
  if (l.clip.left >= l.clip.right || l.clip.top >= l.clip.bottom) return;
  PlaceAtCursor(l);
  RunLine(l);
  PresentDrawn(l);
}

}  // namespace korv
