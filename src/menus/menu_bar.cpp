// The menu bar. The engine keeps its own copy of the items and gives the window the whole bar
// when its shape changes, and single check marks when only those change.
#include "menus/menu_bar.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

using Kind = MenuItem::Kind;

// Each group's items carry the group's marks; the speeds and the fonts show one of several.
Kind KindOf(int id) {
  // Installed fonts do not pass through here: their ids are list places, and FontItems makes them
  // radio items itself.
  switch (id) {
    case menu::kFull:
    case menu::kWindow:
    case menu::kClickPage:
    case menu::kClickDef:
    case menu::kWaveOn:
    case menu::kWaveOff:
    case menu::kCdOn:
    case menu::kCdOff:
    case menu::kKidokuOn:
    case menu::kKidokuOff: return Kind::kCheck;
    case menu::kTextSlow:
    case menu::kTextMiddle:
    case menu::kTextFast:
    case menu::kDefaultFont: return Kind::kRadio;
    default: return Kind::kCommand;
  }
}

// The kind follows from the id, so two items with the same id cannot differ in kind. The mark is
// left for the caller or a later Mark.
MenuItem CommandItem(std::string text, int id) {
  MenuItem item;
  item.text = std::move(text);
  item.id = id;
  item.kind = KindOf(id);
  return item;
}

// No id is set, so code that looks for an id must test the kind first, as SetMark and RemoveItems
// do.
MenuItem PopupItem(std::string text, std::vector<MenuItem> children) {
  MenuItem item;
  item.text = std::move(text);
  item.kind = Kind::kPopup;
  item.children = std::move(children);
  return item;
}

// The installed fonts first, then the default font's item.
std::vector<MenuItem> FontItems(const Engine& engine, std::string defaultLabel) {
  const MenuBarState& bar = engine.menus.bar;
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < bar.fontFaces.size(); ++i) {
    // A font's id is its place in fontFaces, so the third face has id 2. UpdateMenuBarForCommand
    // uses the id as an index again, so the list must keep its order while the items exist.
    const int id = static_cast<int>(i);
    MenuItem font;
    font.text = bar.fontFaces[i];
    font.id = id;
    font.kind = Kind::kRadio;
    font.checked = bar.currentFontItem == id;
    items.push_back(std::move(font));
  }
  MenuItem fallback = CommandItem(std::move(defaultLabel), menu::kDefaultFont);
  fallback.checked = bar.currentFontItem == menu::kDefaultFont;
  items.push_back(std::move(fallback));
  return items;
}

// FontItems reads the font list and the current font item, so both must be set before the bar is
// built.
std::vector<MenuItem> BuiltInBar(const Engine& engine) {
  std::vector<MenuItem> items;
  items.push_back(CommandItem(Text(Msg::kMenuEnd), menu::kEnd));
  items.push_back(PopupItem(Text(Msg::kMenuFonts), FontItems(engine, Text(Msg::kMenuDefaultFont))));
  items.push_back(CommandItem(Text(Msg::kMenuVersion), menu::kVersion));
  return items;
}

// From here on Mark and BarChanged also reach the window, because attached is set.
void ShowBar(Engine& engine) {
  engine.platform.window.SetMenuBar(engine.menus.bar.items);
  engine.menus.bar.attached = true;
}

// The window sees a changed shape at once once it has the bar; before that it gets it whole.
void BarChanged(Engine& engine) {
  if (engine.menus.bar.attached) ShowBar(engine);
}

// Goes on after a match, since a script may insert the same command more than once and all its
// copies must show the same mark.
void SetMark(std::vector<MenuItem>& items, int id, bool checked) {
  for (MenuItem& item : items) {
    if (item.kind == Kind::kPopup)
      SetMark(item.children, id, checked);
    else if (item.id == id)
      item.checked = checked;
  }
}

// The engine's copy is updated even while the window has no bar, so the marks are right when
// ShowBar hands it over.
void Mark(Engine& engine, int id, bool checked) {
  SetMark(engine.menus.bar.items, id, checked);
  if (engine.menus.bar.attached) engine.platform.window.SetMenuCheck(id, checked);
}

// Choosing the middle speed clears slow and fast and checks middle, so one id of the group is left
// marked.
void MarkOneOf(Engine& engine, std::initializer_list<int> group, int chosen) {
  for (const int id : group) Mark(engine, id, id == chosen);
}

void ChooseFontItem(Engine& engine, int id, const std::string& face) {
  MenuBarState& bar = engine.menus.bar;
  engine.text.fontSetting = face;
  // The old mark is cleared before the new one is set; in the other order, choosing the current
  // font again would leave it unmarked.
  Mark(engine, bar.currentFontItem, false);
  Mark(engine, id, true);
  bar.currentFontItem = id;
}

// Removes every item with the id, in submenus too; true when one went.
bool RemoveItems(std::vector<MenuItem>& items, int id) {
  bool removed = false;
  // The recursive call stands before "|| removed" so that it runs for each submenu; the other way
  // round, the first hit would skip the rest.
  for (MenuItem& item : items)
    if (item.kind == Kind::kPopup) removed = RemoveItems(item.children, id) || removed;
  const auto gone = std::remove_if(items.begin(), items.end(), [&](const MenuItem& item) {
    return item.kind != Kind::kPopup && item.id == id;
  });
  // Must be worked out before the erase, which makes the iterator invalid. A submenu stays even if
  // it has lost its last item.
  removed = removed || gone != items.end();
  items.erase(gone, items.end());
  return removed;
}

void Post(Engine& engine, int id) {
  engine.platform.window.PostEvent(WindowEvent{.type = EventType::kMenuCommand, .value = id});
}

// Changes only the ASCII capitals, so other bytes pass unchanged and the locale plays no part.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The keyword of insertmenu, a bare word or a string, lower-cased.
std::string ReadKeyword(Engine& engine) {
  // A quote or a dollar sign starts a string expression; anything else is read as a bare name.
  const unsigned char c = SkipBlanks(engine);
  std::string keyword = c == '"' || c == '$' ? EvalString(engine) : ReadName(engine);
  for (char& k : keyword) k = Lower(k);
  return keyword;
}

// Lowers only the table's side, so the caller must pass a lower-case keyword. Sizes are compared
// first because std::equal would otherwise read past the shorter name. An unknown keyword gives
// -1.
int KeywordId(std::string_view lowerKeyword) {
  for (const menu::MenuKeyword& entry : menu::kMenuKeywords) {
    const std::string_view name = entry.keyword;
    if (name.size() == lowerKeyword.size() &&
        std::equal(name.begin(), name.end(), lowerKeyword.begin(),
                   [](char a, char b) { return Lower(a) == b; }))
      return entry.id;
  }
  return -1;
}

}  // namespace

void StartMenuBarPass(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  bar.fontFaces.clear();
  // Without a font source the list stays empty and the font menu holds only the default item.
  if (engine.platform.fonts != nullptr) bar.fontFaces = engine.platform.fonts->MenuFaces();
  if (bar.fontFaces.size() > static_cast<std::size_t>(kMaxMenuFonts))
    bar.fontFaces.resize(kMaxMenuFonts);
  // Comes before BuiltInBar, which checks the font item named here.
  bar.currentFontItem = menu::kDefaultFont;
  bar.custom = bar.resetUsed = false;
  engine.text.speedMenuItem = false;
  // Built anew, so a pass after definereset does not list the fonts twice.
  bar.items = BuiltInBar(engine);
  bar.attached = false;
  // After deletemenu the bar is still built, as the engine's own copy, but the window does not get
  // it.
  if (!engine.host.menuDeleted) ShowBar(engine);
}

void StartMenuBarAtGame(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  Host& host = engine.host;
  Window& window = engine.platform.window;
  // deletemenu only sets a flag; a bar already on screen is taken off here. The window is then
  // centred again unless the game runs full screen.
  if (host.menuDeleted && bar.attached) {
    window.RemoveMenuBar();
    bar.attached = false;
    if (!host.fullScreen) window.Recentre();
  }
  const bool keepAuto = engine.waits.autoModeAllowed || engine.text.settings.keepAutoModeMenu;
  // RemoveItems runs only when AUTO is not to be kept. It changes the engine's copy, and the
  // window hears of it through one of the two branches below.
  const bool autoRemoved = !keepAuto && RemoveItems(bar.items, menu::kAuto);
  // A built-in bar is in the window already, so it is sent again only if AUTO went. A script's bar
  // is first shown below.
  if (!bar.custom || host.menuDeleted) {
    if (autoRemoved) BarChanged(engine);
    return;
  }
  ShowBar(engine);
  // The marks follow the settings as they are: each command sets its own.
  Post(engine, host.fullScreen ? menu::kFull : menu::kWindow);
  Post(engine, engine.sound.wavesOff ? menu::kWaveOff : menu::kWaveOn);
  Post(engine, engine.waits.readOnlySkip ? menu::kKidokuOn : menu::kKidokuOff);
  Post(engine, engine.sound.cdAudioOff ? menu::kCdOff : menu::kCdOn);
  Post(engine, engine.text.clickPageMode ? menu::kClickPage : menu::kClickDef);
  // Adds the choice to the first id, so the three speed ids must follow one another: choice 2
  // gives the third, and so does 5 after the clamp.
  Post(engine, menu::kTextSlow + std::clamp(engine.text.settings.speedChoice, 0, 2));
}

void UpdateMenuBarForCommand(Engine& engine, int id) {
  MenuBarState& bar = engine.menus.bar;
  switch (id) {
    case menu::kFull:
    case menu::kWindow: MarkOneOf(engine, {menu::kFull, menu::kWindow}, id); break;
    case menu::kClickPage:
      // While automatic clicking is on, the two marks stay as they were.
      if (!engine.waits.autoClick) MarkOneOf(engine, {menu::kClickPage, menu::kClickDef}, id);
      break;
    case menu::kClickDef: MarkOneOf(engine, {menu::kClickPage, menu::kClickDef}, id); break;
    case menu::kTextSlow:
    case menu::kTextMiddle:
    case menu::kTextFast:
      MarkOneOf(engine, {menu::kTextSlow, menu::kTextMiddle, menu::kTextFast}, id);
      break;
    case menu::kWaveOn:
    case menu::kWaveOff: MarkOneOf(engine, {menu::kWaveOn, menu::kWaveOff}, id); break;
    case menu::kCdOn:
    case menu::kCdOff: MarkOneOf(engine, {menu::kCdOn, menu::kCdOff}, id); break;
    case menu::kKidokuOn:
    case menu::kKidokuOff: MarkOneOf(engine, {menu::kKidokuOn, menu::kKidokuOff}, id); break;
    case menu::kDefaultFont: ChooseFontItem(engine, id, engine.text.settings.defaultFont); break;
    default:
      // Ids not handled above are taken as places in the font list; the test for a negative id
      // must come before the cast to an unsigned type.
      if (id >= 0 && static_cast<std::size_t>(id) < bar.fontFaces.size())
        ChooseFontItem(engine, id, bar.fontFaces[static_cast<std::size_t>(id)]);
      break;
  }
}

// Works the other way from ChooseFontItem: the font setting is already made and only the marks
// follow it. A face missing from the list counts as the default item.
void MarkCurrentFontItem(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  const auto found = std::find(bar.fontFaces.begin(), bar.fontFaces.end(), engine.text.fontSetting);
  const int id = found == bar.fontFaces.end() ? menu::kDefaultFont
                                              : static_cast<int>(found - bar.fontFaces.begin());
  if (id == bar.currentFontItem) return;
  Mark(engine, bar.currentFontItem, false);
  Mark(engine, id, true);
  bar.currentFontItem = id;
}

void cmd_resetmenu(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  // Allowed once in a pass; StartMenuBarPass clears the flag.
  if (bar.resetUsed) ReportScriptError(engine, Msg::kCaptionError, Msg::kResetmenuTwice);
  bar.resetUsed = bar.custom = true;
  bar.items.clear();
  engine.text.speedMenuItem = false;
  // The built-in bar goes now; the script's own comes when the game block starts, or at once
  // when that has passed.
  if (bar.attached) engine.platform.window.SetMenuBar(bar.items);
  // Before the game starts this turns false, so the insertmenu calls that follow build the bar
  // unseen. Afterwards it stays true and each change shows at once.
  bar.attached = bar.attached && engine.startup.gameStarted;
}

void cmd_insertmenu(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  std::string text = EvalString(engine);
  ExpectComma(engine);
  const std::string keyword = ReadKeyword(engine);
  int depth = 0;
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    // Depth 0, a negative one or none at all means the bar itself.
    depth = EvalNumber(engine);
  }
  if (!bar.resetUsed) ReportScriptError(engine, Msg::kCaptionError, Msg::kInsertmenuWithoutReset);
  MenuItem item;
  if (keyword == "font") {
    item = PopupItem(std::move(text), FontItems(engine, Text(Msg::kMenuDefaultFontShort)));
  } else if (keyword == "sub") {
    item = PopupItem(std::move(text), {});
  } else {
    const int id = KeywordId(keyword);
    if (id < 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadInsertmenu);
    item = CommandItem(std::move(text), id);
    if (id == menu::kTextSpeed) engine.text.speedMenuItem = true;
  }
  // Depth n: the first submenu, n times down; where there is none, nothing is inserted.
  std::vector<MenuItem>* target = &bar.items;
  // Depth 2 goes into the bar's first submenu and then into the first submenu of that one. The
  // pointer stays valid because nothing is inserted until the loop ends.
  for (int level = 0; level < depth; ++level) {
    const auto popup = std::find_if(target->begin(), target->end(),
                                    [](const MenuItem& m) { return m.kind == Kind::kPopup; });
    if (popup == target->end()) return;
    target = &popup->children;
  }
  // New items go to the front, so inserting A and then B shows B before A. A submenu just inserted
  // in the bar is therefore the one that depth 1 reaches next.
  target->insert(target->begin(), std::move(item));
  BarChanged(engine);
}

void cmd_deletemenu(Engine& engine) { engine.host.menuDeleted = true; }

void cmd_killmenu(Engine& engine) {
  MenuBarState& bar = engine.menus.bar;
  // Counts the bar's top level from 0, and a submenu goes with all it holds. Later items move up,
  // so killing 0 twice removes the first two; a number outside the bar does nothing.
  const std::int32_t n = EvalNumber(engine);
  if (n < 0 || static_cast<std::size_t>(n) >= bar.items.size()) return;
  bar.items.erase(bar.items.begin() + n);
  BarChanged(engine);
}

}  // namespace korv
