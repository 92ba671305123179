// The menus' commands: the right-click modes and menu, systemcall, the menu window's look,
// and the input dialogs and the edit field.
#include <string>
#include <string_view>

#include "core/engine.h"
#include "menus/debug_window.h"
#include "menus/menu_bar.h"
#include "menus/menus.h"
#include "menus/menus_commands.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

// Pairs a script keyword with the code it stands for. rmenu and systemcall have a table each
// because they accept different words.
struct ActionName {
  std::string_view name;
  int code;
};

constexpr ActionName kRmenuKeywords[] = {{"lookback", action::kLookback},
                                         {"windowerase", action::kWindowErase},
                                         {"load", action::kLoad},
                                         {"save", action::kSave},
                                         {"reset", action::kReset},
                                         {"skip", action::kSkip},
                                         {"lookback2", action::kLookback2},
                                         {"resetdlg", action::kResetDialog},
                                         {"end", action::kEnd}};

// "automode" stands apart: it only posts the menu's AUTO.
constexpr int kAutoModeCall = -2;
// savedlg, loaddlg, rmenu and automode are accepted only here, while lookback2 and end belong to
// rmenu alone.
constexpr ActionName kSystemcallKeywords[] = {{"rmenu", action::kRightClick},
                                              {"lookback", action::kLookback},
                                              {"windowerase", action::kWindowErase},
                                              {"load", action::kLoad},
                                              {"save", action::kSave},
                                              {"reset", action::kReset},
                                              {"skip", action::kSkip},
                                              {"savedlg", action::kSaveDialog},
                                              {"loaddlg", action::kLoadDialog},
                                              {"resetdlg", action::kResetDialog},
                                              {"automode", kAutoModeCall}};

// Compares the names exactly. The result points into the table, so it stays valid for the whole
// run; an unknown name gives nullptr, which the callers test before they read the code.
template <std::size_t N>
const ActionName* Find(const ActionName (&table)[N], std::string_view name) {
  for (const ActionName& entry : table)
    if (entry.name == name) return &entry;
  return nullptr;
}

// The pairs of label and keyword are gathered in a local list, which replaces the engine's list
// only after the last pair was read.
void cmd_rmenu(Engine& engine) {
  std::vector<RightClickItem> items;
  // The first pass does not look for a comma, so at least one pair is required; later passes run
  // only while a comma follows. Two labels with their keywords make two items.
  for (bool first = true; first || SkipBlanks(engine) == ','; first = false) {
    if (!first) ExpectComma(engine);
    RightClickItem item;
    item.label = EvalString(engine);
    ExpectComma(engine);
    const ActionName* keyword = Find(kRmenuKeywords, ReadName(engine));
    // ReportScriptError must not return here, as the next line follows the pointer.
    if (keyword == nullptr) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadRmenu);
    item.action = keyword->code;
    items.push_back(std::move(item));
  }
  engine.menus.rightClickItems = std::move(items);
  // Flag and mode are set together, as in roff, so a flag left by an earlier command does not stay
  // on beside the new mode.
  engine.waits.rightClickRunsRgosub = false;
  engine.waits.rightClickMode = RightClickMode::kMenu;
}

void cmd_roff(Engine& engine) {
  engine.waits.rightClickRunsRgosub = false;
  engine.waits.rightClickMode = RightClickMode::kOff;
}

void cmd_systemcall(Engine& engine) {
  const ActionName* keyword = Find(kSystemcallKeywords, ReadName(engine));
  if (keyword == nullptr) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSystemcall);
  Window& window = engine.platform.window;
  // Drops the button releases already queued, so that what the action opens does not take an old
  // one for a new click.
  window.DiscardPendingEvents(EventType::kLeftUp);
  if (keyword->code == kAutoModeCall) {
    engine.platform.transcript.Record("action", "automode");
    // The command is queued rather than run here, and the return keeps the special code -2 away
    // from SystemAction.
    window.PostEvent(WindowEvent{.type = EventType::kMenuCommand, .value = menu::kAuto});
    return;
  }
  SystemAction(engine, keyword->code);
  // A reset chosen here runs before the next statement; a load has already run.
  if (engine.waits.resetAfterWait) {
    // The request is moved, not copied: left set, the first flag would ask for the same reset
    // again.
    engine.waits.resetAfterWait = false;
    engine.waits.resetPending = true;
  }
}

void cmd_menusetwindow(Engine& engine) {
  MenuWindowSettings& menu = engine.text.menuWindow;
  // Works on a copy, so an omitted colour keeps its earlier value and the live settings change at
  // once, after the last argument was read.
  MenuWindowSettings next = menu;
  next.fontWidth = EvalNumber(engine);
  ExpectComma(engine);
  next.fontHeight = EvalNumber(engine);
  ExpectComma(engine);
  // The script gives the gap between characters but the pitch is stored: width 24 and gap 2 make a
  // pitch of 26. The width must therefore be read first.
  next.pitchX = next.fontWidth + EvalNumber(engine);
  ExpectComma(engine);
  next.pitchY = next.fontHeight + EvalNumber(engine);
  ExpectComma(engine);
  next.bold = EvalNumber(engine) != 0;
  ExpectComma(engine);
  next.shadow = EvalNumber(engine) != 0;
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    next.colour = ReadColourArgument(engine, Msg::kCaptionError, Msg::kBadColour);
  }
  menu = next;
}

// Ties each command name to its function, in name order. Some of the functions live in the menus'
// other source files.
constexpr CommandEntry kTable[] = {
    {"createdebugwindow", cmd_createdebugwindow},
    {"debuglog", cmd_debuglog},
    {"deletemenu", cmd_deletemenu},
    {"input", cmd_input},
    {"inputnum", cmd_inputnum},
    {"inputstr", cmd_inputstr},
    {"insertmenu", cmd_insertmenu},
    {"killmenu", cmd_killmenu},
    {"menusetwindow", cmd_menusetwindow},
    {"resetmenu", cmd_resetmenu},
    {"rmenu", cmd_rmenu},
    {"roff", cmd_roff},
    {"systemcall", cmd_systemcall},
    {"textfield", cmd_textfield},
};

}  // namespace

// The span owns nothing; it views kTable, which lasts for the whole run.
const std::span<const CommandEntry> kMenusCommands{kTable};

}  // namespace korv
