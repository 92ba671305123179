// The button commands: the table and picture, every kind of button, the wait settings and
// the button waits.
#include <algorithm>
#include <string>
#include <utility>

#include "buttons/button_commands.h"
#include "buttons/buttons.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "graphics/surface.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"
#include "text/wait_support.h"

namespace korv {
namespace {

// Number results of these commands are written here, so that ApplyLimits runs after each write;
// assigning to vars.num directly would skip it.
void Store(Engine& engine, int variable, std::int32_t value) {
  engine.vars.num[variable] = value;
  ApplyLimits(engine.vars);
}

// Consumes the comma before evaluating, so a command reads its first argument with EvalNumber and
// later numbers with this. Each call moves the script cursor, so the calls must stay in argument
// order.
std::int32_t Next(Engine& engine) {
  ExpectComma(engine);
  return EvalNumber(engine);
}

// Only the bare word is the keyword; a quoted "clear" (or anything else) is a picture.
bool ReadClearKeyword(Engine& engine) {
  const unsigned char c = SkipBlanks(engine);
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  // ReadName consumes the word it tests, so the position is kept and put back when the word is a
  // different one; cmd_btndef then evaluates the argument from its start.
  const std::int32_t at = engine.script.cursor;
  if (ReadName(engine) == "clear") return true;
  engine.script.cursor = at;
  return false;
}

// The table and wait settings are reset in both forms. With the bare word clear, the loaded
// picture and its tag stay, so new area buttons can go on using them; otherwise the picture is
// replaced, or just dropped when the string is empty.
void cmd_btndef(Engine& engine) {
  const bool keepPicture = ReadClearKeyword(engine);
  Stage& stage = engine.stage;
  ClearButtonTable(engine);
  if (keepPicture) return;
  const std::string tag = EvalString(engine);
  // Surface and tag are emptied before loading, and the tag is set again only after a successful
  // load, so a failed load never leaves a tag naming a picture that is not there.
  EmptySurface(stage.buttonPicture);
  stage.buttonPictureTag.clear();
  if (tag.empty()) return;
  if (LoadTaggedImage(engine, stage.buttonPicture, tag)) stage.buttonPictureTag = tag;
}

// For example, "btn 3,10,20,100,40,0,80" makes button 3 with a hit box from x 10 to 109 and y 20
// to 59, and its picture is taken from (0, 80) in the button picture.
void cmd_btn(Engine& engine) {
  Button b;
  b.kind = ButtonKind::kArea;
  b.id = EvalNumber(engine);
  b.x = Next(engine);
  b.y = Next(engine);
  b.width = Next(engine);
  b.height = Next(engine);
  b.sourceX = Next(engine);
  b.sourceY = Next(engine);
  AddButton(engine, b);
}

// The sprite a button is made over, if the slot holds a picture with enough cells.
const SpriteSlot* ButtonSprite(Engine& engine, std::int32_t n, int minimumCells) {
  // The sprite number comes straight from the script, so it is checked before it is used as an
  // index. A null result makes the callers drop the button without an error.
  if (n < 0 || n >= kSpriteCount) return nullptr;
  const SpriteSlot& slot = engine.stage.sprites[n];
  if (slot.tag.empty() || slot.surface.cellCount < minimumCells) return nullptr;
  return &slot;
}

// The hit box is a copy of the slot's position and size at this moment. An M item in a display
// program changes the slot's x and y but not this copy. The width is that of one visible cell, not
// of the whole picture.
Button SpriteButton(const SpriteSlot& slot, ButtonKind kind, std::int32_t n, std::int32_t id) {
  Button b;
  b.kind = kind;
  b.id = id;
  b.sprite = n;
  b.x = slot.x;
  b.y = slot.y;
  b.width = slot.surface.VisibleCellWidth();
  b.height = slot.surface.height;
  return b;
}

// Both arguments are read before the slot is checked, so the script cursor stands past the command
// even when no button is made.
void AddSpriteButton(Engine& engine, int minimumCells, bool replace) {
  const std::int32_t n = EvalNumber(engine);
  const std::int32_t id = Next(engine);
  const SpriteSlot* slot = ButtonSprite(engine, n, minimumCells);
  if (slot == nullptr) return;
  const Button b = SpriteButton(*slot, ButtonKind::kSprite, n, id);
  if (replace) {
    auto& table = engine.buttons.table;
    // Only the first entry with the id is replaced, and it keeps its place in the table, which
    // does not grow. The whole record is overwritten: an entry marked by delbtn becomes live
    // again, and another kind of button turns into a sprite button. When no entry matches, the
    // button is appended.
    const auto same =
        std::find_if(table.begin(), table.end(), [&](const Button& old) { return old.id == id; });
    if (same != table.end()) {
      *same = b;
      return;
    }
  }
  AddButton(engine, b);
}

void cmd_spbtn(Engine& engine) { AddSpriteButton(engine, 1, false); }
void cmd_cellcheckspbtn(Engine& engine) { AddSpriteButton(engine, 2, false); }
void cmd_spbtn2(Engine& engine) { AddSpriteButton(engine, 1, true); }

// The program is stored as plain text and not parsed here, so a mistake in it stops the script
// only when the program is run.
void AddExtendedButton(Engine& engine, int minimumCells) {
  const std::int32_t n = EvalNumber(engine);
  const std::int32_t id = Next(engine);
  ExpectComma(engine);
  std::string program = EvalString(engine);
  const SpriteSlot* slot = ButtonSprite(engine, n, minimumCells);
  if (slot == nullptr) return;
  Button b = SpriteButton(*slot, ButtonKind::kExtended, n, id);
  b.program = std::move(program);
  AddButton(engine, b);
}

void cmd_exbtn(Engine& engine) { AddExtendedButton(engine, 1); }
void cmd_cellcheckexbtn(Engine& engine) { AddExtendedButton(engine, 2); }

void cmd_textexbtn(Engine& engine) {
  const std::int32_t id = EvalNumber(engine);
  ExpectComma(engine);
  std::string program = EvalString(engine);
  // The search keeps one program per id: a second textexbtn for the same id replaces the text
  // instead of adding an entry that later lookups could confuse with the first.
  auto& programs = engine.buttons.linkPrograms;
  for (auto& [linkId, text] : programs)
    if (linkId == id) {
      text = std::move(program);
      return;
    }
  programs.emplace_back(id, std::move(program));
}

void cmd_exbtn_d(Engine& engine) { engine.buttons.wait.defaultProgram = EvalString(engine); }
// Runs the program at once, with no button involved.
void cmd_spstr(Engine& engine) { RunDisplayProgram(engine, EvalString(engine)); }

void cmd_cselbtn(Engine& engine) {
  Button b;
  b.kind = ButtonKind::kCustomSelection;
  b.item = EvalNumber(engine);
  b.id = Next(engine);
  b.x = Next(engine);
  b.y = Next(engine);
  const auto& items = engine.selection.customTexts;
  // Items count from 0. An item that does not exist makes no button, but its four arguments have
  // been read by then.
  if (b.item < 0 || b.item >= static_cast<int>(items.size())) return;
  const MessageWindow& w = engine.text;
  // Each byte of the text takes half a pitch, so 12 bytes at a pitch of 26 give a box 156 long and
  // one pitch across. The product is formed in 64 bits and capped at INT32_MAX, so a long text
  // cannot overflow the int fields.
  const std::int64_t length = static_cast<std::int64_t>(items[b.item].size());
  const auto narrow = [](std::int64_t v) {
    return static_cast<int>(std::min<std::int64_t>(v, INT32_MAX));
  };
  if (w.verticalNow) {
    b.width = w.pitchX;
    b.height = narrow(length * w.pitchY / 2);
  } else {
    b.width = narrow(length * w.pitchX / 2);
    b.height = w.pitchY;
  }
  AddButton(engine, b);
}

// Entries are marked, not erased, so the indices of the others stay as they are and btncancel
// still counts the marked ones. Duplicates of the id are all marked.
void cmd_delbtn(Engine& engine) {
  const std::int32_t id = EvalNumber(engine);
  for (Button& b : engine.buttons.table)
    if (b.id == id) b.deleted = true;
}

// Takes the newest buttons off the end: with 5 in the table, a count of 2 leaves the first 3. A
// negative count, or one larger than the table, changes nothing.
void cmd_btncancel(Engine& engine) {
  const std::int32_t count = EvalNumber(engine);
  auto& table = engine.buttons.table;
  if (count < 0 || count > static_cast<std::int32_t>(table.size())) return;
  table.resize(table.size() - static_cast<std::size_t>(count));
}

void cmd_maskbtn(Engine& engine) { engine.buttons.wait.lowestLive = EvalNumber(engine); }
void cmd_btnarea(Engine& engine) { engine.buttons.wait.areaLimit = EvalNumber(engine); }
void cmd_btndown(Engine& engine) { engine.buttons.wait.buttonDown = EvalNumber(engine) != 0; }
void cmd_transbtn(Engine& engine) { engine.buttons.wait.transparentTest = true; }
void cmd_spclclk(Engine& engine) { engine.buttons.wait.spaceClicks = true; }

void cmd_escoutcursor(Engine& engine) {
  const std::int32_t x = EvalNumber(engine);
  engine.buttons.wait.escapeTarget = std::pair<int, int>{x, Next(engine)};
}

void cmd_getmouseover(Engine& engine) {
  ButtonWaitSettings& wait = engine.buttons.wait;
  wait.hoverMin = EvalNumber(engine);
  wait.hoverMax = Next(engine);
}

// These switches take no argument and are only turned on here; they last until ClearButtonTable
// restores the defaults.
void cmd_getpage(Engine& engine) { engine.buttons.wait.page = true; }
void cmd_getpageup(Engine& engine) { engine.buttons.wait.pageUp = true; }
void cmd_getinsert(Engine& engine) { engine.buttons.wait.insert = true; }
void cmd_getzxc(Engine& engine) { engine.buttons.wait.zxc = true; }
void cmd_getenter(Engine& engine) { engine.buttons.wait.enter = true; }
void cmd_gettab(Engine& engine) { engine.buttons.wait.tab = true; }
void cmd_getfunction(Engine& engine) { engine.buttons.wait.function = true; }
void cmd_getcursor(Engine& engine) { engine.buttons.wait.cursor = true; }
void cmd_getskipoff(Engine& engine) { engine.buttons.wait.skipOff = true; }

// Both fields are written together, so a btntime after a btntime2 also turns waiting for the voice
// off again.
void SetTimeout(Engine& engine, bool waitsForVoice) {
  engine.buttons.wait.timeoutMs = EvalNumber(engine);
  engine.buttons.wait.timeoutWaitsForVoice = waitsForVoice;
}

void cmd_btntime(Engine& engine) { SetTimeout(engine, false); }
void cmd_btntime2(Engine& engine) { SetTimeout(engine, true); }

// Reads the time left behind by a wait; nothing is measured here.
void cmd_getbtntimer(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetbtntimerTarget);
  Store(engine, v, engine.buttons.elapsedMs);
}

void cmd_btnwait(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadBtnwaitTarget);
  const std::int32_t result = ButtonWait(engine, false, false);
  Store(engine, v, result);
  // A positive result uses the buttons up: table and picture go, while the wait settings stay. A
  // result of 0 or less keeps both, so the script can wait again on the same buttons.
  if (result <= 0) return;
  engine.buttons.table.clear();
  EmptySurface(engine.stage.buttonPicture);
  engine.stage.buttonPictureTag.clear();
}

// Unlike btnwait, keeps the table and picture whatever the result, so a loop can wait again
// without defining the buttons anew.
void cmd_btnwait2(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadBtnwaitTarget);
  Store(engine, v, ButtonWait(engine, false, false));
}

void cmd_textbtnwait(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadTextbtnwaitTarget);
  Store(engine, v, ButtonWait(engine, true, false));
}

void cmd_selectbtnwait(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadTextbtnwaitTarget);
  Store(engine, v, ButtonWait(engine, true, true));
}

// Returns at once without a wait: the variable gets 0 and the page's text buttons are dropped.
void cmd_tbtnwait(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadTbtnwaitTarget);
  Store(engine, v, 0);
  engine.text.links.clear();
}

// A page without text buttons yet numbers its first one from here too.
void cmd_textbtnstart(Engine& engine) {
  MessageWindow& w = engine.text;
  w.linkNumberBase = EvalNumber(engine);
  // When the page already has links, only the base changes and the running number goes on from
  // where it was.
  if (w.links.empty()) w.nextLinkNumber = w.linkNumberBase;
}
void cmd_textbtnoff(Engine& engine) { engine.buttons.textButtonsOn = false; }

// The clicked link is kept as a copy, so it can only be recognised by content. The number alone is
// not enough, since another page may use it again for different text.
bool SameLink(const TextLink& a, const TextLink& b) {
  return a.number == b.number && a.startX == b.startX && a.startY == b.startY && a.endX == b.endX &&
         a.text == b.text;
}

// Only while the clicked link is still on the page: a new page has other text there.
void cmd_erasetextbtn(Engine& engine) {
  const ClickedLink& clicked = engine.buttons.clicked;
  if (!clicked.set) return;
  const auto& links = engine.text.links;
  if (std::none_of(links.begin(), links.end(),
                   [&](const TextLink& link) { return SameLink(link, clicked.link); }))
    return;
  DrawLink(engine, clicked.link, false);
}

void cmd_gettextbtnstr(Engine& engine) {
  const int v = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGettextbtnstrTarget);
  const std::int32_t id = Next(engine);
  // Stays empty when no link has the id, and the variable is then overwritten with the empty
  // string. The first matching link wins.
  std::string text;
  for (const TextLink& link : engine.text.links)
    if (link.number == id) {
      text = link.text;
      break;
    }
  engine.vars.str[v] = text;
}

// Samples the button at the moment of the call and does not wait for a press.
void cmd_isdown(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadIsdownTarget);
  Store(engine, v, engine.platform.window.IsKeyDown(key::kLeftButton) ? 1 : 0);
}

void cmd_movemousecursor(Engine& engine) {
  // x is read in its own statement because C++ does not fix the order in which call arguments are
  // evaluated; two reads inside the call could swap x and y.
  const std::int32_t x = EvalNumber(engine);
  MovePointer(engine, x, Next(engine));
}

// Some handlers serve two script names: existspbtn runs as spbtn, and btntimer as btntime.
constexpr CommandEntry kTable[] = {
    {"btndef", cmd_btndef},
    {"btn", cmd_btn},
    {"spbtn", cmd_spbtn},
    {"existspbtn", cmd_spbtn},
    {"cellcheckspbtn", cmd_cellcheckspbtn},
    {"spbtn2", cmd_spbtn2},
    {"exbtn", cmd_exbtn},
    {"cellcheckexbtn", cmd_cellcheckexbtn},
    {"textexbtn", cmd_textexbtn},
    {"exbtn_d", cmd_exbtn_d},
    {"spstr", cmd_spstr},
    {"cselbtn", cmd_cselbtn},
    {"delbtn", cmd_delbtn},
    {"btncancel", cmd_btncancel},
    {"maskbtn", cmd_maskbtn},
    {"btnarea", cmd_btnarea},
    {"btndown", cmd_btndown},
    {"transbtn", cmd_transbtn},
    {"spclclk", cmd_spclclk},
    {"escoutcursor", cmd_escoutcursor},
    {"getmouseover", cmd_getmouseover},
    {"getpage", cmd_getpage},
    {"getpageup", cmd_getpageup},
    {"getinsert", cmd_getinsert},
    {"getzxc", cmd_getzxc},
    {"getenter", cmd_getenter},
    {"gettab", cmd_gettab},
    {"getfunction", cmd_getfunction},
    {"getcursor", cmd_getcursor},
    {"getskipoff", cmd_getskipoff},
    {"btntime", cmd_btntime},
    {"btntimer", cmd_btntime},
    {"btntime2", cmd_btntime2},
    {"getbtntimer", cmd_getbtntimer},
    {"btnwait", cmd_btnwait},
    {"btnwait2", cmd_btnwait2},
    {"textbtnwait", cmd_textbtnwait},
    {"selectbtnwait", cmd_selectbtnwait},
    {"tbtnwait", cmd_tbtnwait},
    {"textbtnstart", cmd_textbtnstart},
    {"textbtnoff", cmd_textbtnoff},
    {"erasetextbtn", cmd_erasetextbtn},
    {"gettextbtnstr", cmd_gettextbtnstr},
    {"isdown", cmd_isdown},
    {"movemousecursor", cmd_movemousecursor},
};

}  // namespace

const std::span<const CommandEntry> kButtonCommands = kTable;

}  // namespace korv
