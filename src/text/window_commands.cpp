// The message-window commands: window geometry and background, fonts, text position, ruby,
// colours, showing and hiding, and the queries of the current page.
#include <algorithm>

#include "core/engine.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "script/targets.h"
#include "text/cell_drawing.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/text_commands.h"

namespace korv {
namespace {

bool EndsStatement(unsigned char c) { return c == 0 || c == '\n' || c == ':' || c == ';'; }

// Only looks at the next character; callers still take the comma themselves with ExpectComma.
bool MoreArguments(Engine& engine) { return SkipBlanks(engine) == ','; }

std::string Cut(std::string text) {
  if (text.size() > kSettingTextCapacity) text.resize(kSettingTextCapacity);
  return text;
}

// The background argument: "#rrggbb" or an image tag.
struct WindowBackground {
  bool colour = false;
  std::int32_t value = 0;
  std::string tag;
};

WindowBackground ReadBackground(Engine& engine) {
  WindowBackground background;
  if (SkipBlanks(engine) == '#') {
    background.colour = true;
    background.value = ReadColourArgument(engine, Msg::kCaptionSyntaxError, Msg::kBadColour);
  } else {
    background.tag = Cut(EvalString(engine));
  }
  return background;
}

void LoadWindowPicture(Engine& engine, const std::string& tag) {
  MessageWindow& w = engine.text;
  // The colour gives way to -1 while a picture is the background. The tag is kept even when the
  // load fails, because its result is not looked at.
  w.windowColour = -1;
  w.windowTag = tag;
  LoadTaggedImage(engine, w.windowPicture, tag);
}

// Reads and checks every argument before it touches the window. Then the old window is hidden and
// its page closed while the old geometry still holds, and only after that are the new values
// stored and the window repainted.
void SetWindow(Engine& engine, bool emptyLog) {
  std::int32_t v[11];
  for (int k = 0; k < 11; ++k) {
    if (k > 0) ExpectComma(engine);
    v[k] = EvalNumber(engine);
  }
  ExpectComma(engine);
  const WindowBackground background = ReadBackground(engine);
  std::int32_t corner[4] = {0, 0, 0, 0};
  // A colour needs both corners from the script; a picture needs only the upper left one, as its
  // size gives the other.
  const int corners = background.colour ? 4 : 2;
  for (int k = 0; k < corners; ++k) {
    ExpectComma(engine);
    corner[k] = EvalNumber(engine);
  }
  if (v[2] < 0 || v[3] < 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSetwindowSize);

  MessageWindow& w = engine.text;
  HideMessageWindow(engine, true);
  if (emptyLog) {
    NewPage(engine);
    FlushPageLog(engine);
  } else {
    // The page goes to the lookback first, so two windows' pages never merge.
    CommitPage(engine);
    NewPage(engine);
  }
  w.textLeft = v[0];
  w.textTop = v[1];
  w.charsPerLine = v[2];
  w.lines = v[3];
  w.fontWidth = v[4];
  w.fontHeight = v[5];
  // The script gives gaps, while the window stores the step from cell to cell: a font 24 wide with
  // a gap of 2 has a pitch of 26.
  w.pitchX = v[4] + v[6];
  w.pitchY = v[5] + v[7];
  w.speed = v[8];
  w.bold = v[9] != 0;
  w.shadow = v[10] != 0;
  w.winX1 = corner[0];
  w.winY1 = corner[1];
  if (background.colour) {
    w.windowColour = background.value;
    w.windowTag.clear();
    ResetSurface(w.windowPicture);
    w.winX2 = corner[2];
    w.winY2 = corner[3];
  } else {
    LoadWindowPicture(engine, background.tag);
    // The corner is the last pixel inside the window, so a picture 200 wide at x 10 ends at 209.
    // This needs the picture to be loaded already.
    w.winX2 = corner[0] + w.windowPicture.VisibleCellWidth() - 1;
    w.winY2 = corner[1] + w.windowPicture.height - 1;
  }
  RepaintWindow(engine);
}

void ReadSpeedDefault(Engine& engine) {
  MessageWindow& w = engine.text;
  w.speed = w.speedMenuItem ? w.settings.dialogSpeed : -1;
}

}  // namespace

void SetChipsVisible(Engine& engine, bool visible) {
  for (const int n : engine.text.settings.windowChips) {
    // Chip numbers outside the sprite table are passed over. Those inside it are marked for
    // redrawing even when their visibility does not change.
    if (n < 0 || n >= kSpriteCount) continue;
    engine.stage.sprites[n].visible = visible;
    AddSpriteDirty(engine, n);
  }
}

void cmd_setwindow(Engine& engine) { SetWindow(engine, true); }
void cmd_setwindow3(Engine& engine) { SetWindow(engine, false); }

// Sets the background alone. Unlike SetWindow it leaves the corners as they are, so a picture of
// another size does not move the lower right one.
void cmd_setwindow2(Engine& engine) {
  const WindowBackground background = ReadBackground(engine);
  MessageWindow& w = engine.text;
  if (background.colour) {
    w.windowColour = background.value;
    w.windowTag.clear();
    ResetSurface(w.windowPicture);
  } else {
    LoadWindowPicture(engine, background.tag);
  }
  ShowMessageWindow(engine, false);
}

void cmd_font(Engine& engine) { engine.text.fontSetting = Cut(EvalString(engine)); }

// Column and line count cells, not pixels; getcursorpos multiplies them by the pitch.
void cmd_locate(Engine& engine) {
  const std::int32_t column = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t line = EvalNumber(engine);
  engine.text.column = column;
  engine.text.line = line;
}

void cmd_puttext(Engine& engine) {
  DisplayText(engine, EvalString(engine));
  // A reset chosen inside the wait: the interpreter resets before the next statement.
  if (engine.waits.resetAfterWait) {
    engine.waits.resetAfterWait = false;
    engine.waits.resetPending = true;
  }
}

void cmd_br(Engine& engine) { NewLine(engine); }
void cmd_indent(Engine& engine) { engine.text.indent = EvalNumber(engine); }

void cmd_tateyoko(Engine& engine) {
  MessageWindow& w = engine.text;
  w.verticalRequested = EvalNumber(engine) != 0;
  // The direction changes at once only at the very start of a page; further on, the request is
  // merely kept.
  if (w.column == 0 && w.line == 0) w.verticalNow = w.verticalRequested;
}

void cmd_rubyon(Engine& engine) {
  RubySettings& ruby = engine.text.ruby;
  ruby.on = true;
  if (EndsStatement(SkipBlanks(engine))) {
    // A bare rubyon sets both sizes to -1 and keeps the face given earlier, as does one with sizes
    // but no face.
    ruby.width = ruby.height = -1;
    return;
  }
  ruby.width = EvalNumber(engine);
  ExpectComma(engine);
  ruby.height = EvalNumber(engine);
  if (MoreArguments(engine)) {
    ExpectComma(engine);
    ruby.face = Cut(EvalString(engine));
  }
}

void cmd_rubyoff(Engine& engine) { engine.text.ruby.on = false; }

void cmd_kinsoku(Engine& engine) {
  const std::string name = ReadName(engine);
  if (name == "on")
    engine.text.kinsokuOff = false;
  else if (name == "off")
    engine.text.kinsokuOff = true;
  else
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadKinsokuSwitch);
}

void cmd_shadedistance(Engine& engine) {
  const std::int32_t dx = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t dy = EvalNumber(engine);
  engine.text.shadowOffset = ShadowOffset{true, dx, dy};
}

void cmd_textspeed(Engine& engine) { engine.text.speed = EvalNumber(engine); }
void cmd_textspeeddefault(Engine& engine) { ReadSpeedDefault(engine); }
void cmd_mojitype(Engine& engine) { engine.text.mojiType = EvalNumber(engine); }

void cmd_linkcolor(Engine& engine) {
  const std::int32_t normal =
      ReadColourArgument(engine, Msg::kCaptionError, Msg::kBadLinkcolorFirst);
  ExpectComma(engine);
  const std::int32_t highlighted =
      ReadColourArgument(engine, Msg::kCaptionError, Msg::kBadLinkcolorSecond);
  engine.text.settings.linkColours = {normal, highlighted};
}

void cmd_setcolor(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  if (n < 0 || n > 255) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSetcolorNumber);
  engine.text.colourTable[n] =
      ReadColourArgument(engine, Msg::kCaptionSyntaxError, Msg::kBadColour);
}

void cmd_texton(Engine& engine) {
  SetChipsVisible(engine, true);
  ShowMessageWindow(engine, true);
}

void cmd_textoff(Engine& engine) {
  SetChipsVisible(engine, false);
  HideMessageWindow(engine, true);
}

// Hides the text alone: the windowchip sprites keep their visibility, unlike in textoff.
void cmd_texthide(Engine& engine) {
  engine.text.textHidden = true;
  RedrawMessageWindow(engine, true);
}

void cmd_textshow(Engine& engine) {
  engine.text.textHidden = false;
  RedrawMessageWindow(engine, true);
}

void cmd_textclear(Engine& engine) {
  MessageWindow& w = engine.text;
  // The page must be committed before its text and position are wiped, or the lookback would lose
  // it.
  CommitPage(engine);
  w.column = w.line = 0;
  ClearTextLayer(engine);
  w.faceName = w.fontSetting;
  // A hidden window is not redrawn, so clearing the text does not bring it up.
  if (w.visible) RedrawMessageWindow(engine, false);
}

void cmd_textcommit(Engine& engine) { CommitPage(engine); }

void cmd_textmode(Engine& engine) {
  const std::int32_t mode = EvalNumber(engine);
  HideMessageWindow(engine);
  engine.text.textMode = mode;
}

void cmd_erasetextwindow(Engine& engine) { engine.text.settings.eraseMode = EvalNumber(engine); }

void cmd_getnextline(Engine& engine) {
  const int x = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetnextlineTarget);
  ExpectComma(engine);
  const int y = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetnextlineTarget);
  const MessageWindow& w = engine.text;
  engine.vars.num[x] = w.textLeft;
  engine.vars.num[y] = (w.line + 1) * w.pitchY + w.textTop;
}

void cmd_gettext(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGettextTarget);
  engine.vars.str[n] = CurrentPageText(engine);
}

void cmd_checkpage(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadCheckpageTarget);
  ExpectComma(engine);
  const std::int32_t pages = EvalNumber(engine);
  // The count is widened to a signed type so that a negative number of pages compares as less and
  // gives 1, as zero does.
  engine.vars.num[n] = std::int64_t(engine.log.pages.size()) >= pages ? 1 : 0;
}

void cmd_ispage(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadIspageTarget);
  engine.vars.num[n] = engine.text.lastWaitWasPage ? 1 : 0;
}

void cmd_isfull(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadIsfullTarget);
  engine.vars.num[n] = engine.host.fullScreen ? 1 : 0;
}

// Splits the bracketed tag at the return position into fields, one for each target. With three
// targets, [a/b] stores a, b and an empty field; with one target, only a is stored and the rest is
// dropped. The targets are read first, since they stand at the command while the tag stands
// elsewhere in the script.
void cmd_gettag(Engine& engine) {
  std::vector<VariableTarget> targets;
  for (;;) {
    const auto target = ReadVariableTarget(engine);
    if (!target) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadGettag);
    targets.push_back(*target);
    if (!MoreArguments(engine)) break;
    ExpectComma(engine);
  }
  ++engine.text.tagsTaken;

  // The tag stands at the return position of the pretextgosub call.
  const std::string& script = engine.script.buffer.text;
  CallStack& calls = engine.calls;
  const std::int32_t top = calls.Count() > 0 ? calls.Top() : -1;
  const std::int32_t* ret = calls.Count() > 0 ? &top : nullptr;
  // Gives 0 outside the script, so the scans below stop at its end without bounds checks of their
  // own.
  auto at = [&](std::int64_t p) -> unsigned char {
    return p >= 0 && std::size_t(p) < script.size() ? static_cast<unsigned char>(script[p]) : 0;
  };
  const bool tagged = ret != nullptr && *ret >= 0 && at(*ret) == '[';
  std::int64_t p = tagged ? *ret + 1 : -1;
  // Without a tag every target is still written, with an empty field.
  bool closed = !tagged;
  for (const VariableTarget& target : targets) {
    std::string field;
    if (!closed) {
      while (at(p) != 0 && at(p) != '\n' && at(p) != '/' && at(p) != ']') {
        // A lead byte takes its second byte along, so a second byte equal to ']' does not end the
        // field.
        if (IsLeadByte(at(p)) && at(p + 1) != 0 && at(p + 1) != '\n') field += script[p++];
        field += script[p++];
      }
      if (at(p) == '/')
        ++p;
      else
        closed = true;
    }
    StoreField(engine, target, field);
  }
  // The return position moves only when there was a tag to step over.
  if (!tagged) return;
  for (p = *ret + 1; at(p) != 0 && at(p) != '\n' && at(p) != ']'; ++p) {
  }
  while (at(p) == ']') ++p;
  calls.SetTop(static_cast<std::int32_t>(p));
}

void cmd_spfont(Engine& engine) {
  SpriteFont& font = engine.text.spriteFont;
  const unsigned char c = SkipBlanks(engine);
  // A name that starts with c can only be clear here, and anything else is an error. The whole
  // sprite font then goes back to its defaults.
  if (c == 'c' || c == 'C') {
    if (ReadName(engine) != "clear") ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSpfont);
    font = SpriteFont{};
    return;
  }
  const MessageWindow& w = engine.text;
  font.set = true;
  font.face = Cut(EvalString(engine));
  if (!MoreArguments(engine)) {
    // With a face alone, the rest is copied from the text window as it is now; a later setwindow
    // does not change it.
    font.width = w.fontWidth;
    font.height = w.fontHeight;
    font.pitchX = w.pitchX;
    font.pitchY = w.pitchY;
    font.bold = w.bold;
    font.shadow = w.shadow;
    return;
  }
  std::int32_t v[6];
  for (std::int32_t& value : v) {
    ExpectComma(engine);
    value = EvalNumber(engine);
  }
  font.width = v[0];
  font.height = v[1];
  // As in SetWindow, the script gives the gap, and the pitch is size plus gap: 20 and 4 make 24.
  font.pitchX = v[0] + v[2];
  font.pitchY = v[1] + v[3];
  font.bold = v[4] != 0;
  font.shadow = v[5] != 0;
}

}  // namespace korv
