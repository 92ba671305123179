// The records of the menus: the right-click menu's items.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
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

// The author's debug window: what it shows (bounded) and the log file.
struct DebugWindowState {
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  bool open = false;
  std::int32_t logLevel = 0;                  // debuglog; non-zero writes debuglog.txt
  std::string statement;                      // the statement's lines as shown
  std::deque<std::string> values;             // the value lines under it, oldest first
  std::size_t valueBytes = 0;                 // their bytes with a line end each
  std::unique_ptr<std::FILE, CloseFile> log;  // opened on the first line written
  bool logUnusable = false;                   // it could not be opened: skipped from then on
};

struct Menus {
  std::vector<RightClickItem> rightClickItems;  // rmenu
  DebugWindowState debug;
};

}  // namespace korv
