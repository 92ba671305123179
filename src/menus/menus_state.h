// The records of the menus: the right-click menu's items.
#pragma once

#include <string>
#include <vector>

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

struct Menus {
  std::vector<RightClickItem> rightClickItems;  // rmenu
};

}  // namespace korv
