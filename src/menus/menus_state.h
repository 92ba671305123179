// The records of the menus: the right-click menu's items and the menu bar.
#pragma once

#include <string>
#include <vector>

#include "host/host_state.h"
#include "platform/platform.h"

namespace korv {

// The system actions' codes, shared by the right-click menu and systemcall.
namespace action {
inline constexpr int kRightClick = -1, kLookback = 0, kWindowErase = 1, kLoad = 2, kSave = 3,
                     kReset = 4, kSkip = 5, kSaveDialog = 6, kLoadDialog = 7, kLookback2 = 8,
                     kResetDialog = 9, kEnd = 10;
}  // namespace action

struct RightClickItem {
  std::string label;
  int action = 0;
};

// The font menu's items are numbered from 0; the list stops at this many.
inline constexpr int kMaxMenuFonts = 180;

struct MenuBarState {
  std::vector<MenuItem> items;  // the built-in bar, or the script's from resetmenu on
  bool custom = false;          // resetmenu replaced the built-in bar
  bool resetUsed = false;       // resetmenu ran in this initialisation pass
  bool attached = false;        // the window has these items (a change goes to it at once)
  int currentFontItem = menu::kDefaultFont;
  std::vector<std::string> fontFaces;  // code page 936, by item id
};

struct Menus {
  std::vector<RightClickItem> rightClickItems;  // rmenu
  MenuBarState bar;
};

}  // namespace korv
