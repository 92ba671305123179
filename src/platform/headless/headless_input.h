// The headless player: an input file of one event a line, read once before the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct InputLine {
  enum class Kind {
    kClick,
    kRightClick,
    kMove,
    kKey,
    kKeyDown,
    kKeyUp,
    kWheel,
    kSleep,
    kChoose,
    kButton,
    kMenu,
    kDebugStep,
    kDebugClose,
    kAnswer,  // answers a dialog or fills the edit field
    kCancel   // closes a dialog
  };
  Kind kind = Kind::kClick;
  int lineNumber = 0;
  int x = 0, y = 0;   // move
  int keyCode = 0;    // key, keydown, keyup
  int character = 0;  // what the key types, 0 when it types nothing
  // wheel notches, sleep milliseconds, choice number, button id, menu id, debugstep 1|0
  int value = 0;
  std::string text;  // answer: the rest of the line after "answer ", as written (UTF-8)
};

// Parses the whole file; a line it cannot read throws std::runtime_error naming the line.
std::vector<InputLine> ParseInput(std::string_view text);

// The key code of a GDK key name ("Return", "Page_Up", "F5", "a"), 0 when unknown; `character`
// gets what the key types (ASCII, lower-case for letters) or 0.
int KeyCodeFromName(std::string_view name, int& character);

}  // namespace korv
