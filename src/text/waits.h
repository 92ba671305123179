// Input and wait flags shared by the waits, the window's event handling and the interpreter.
#pragma once

namespace korv {

struct Waits {
  bool leftClick = false;
  bool rightClick = false;
  bool skipMode = false;
  bool autoMode = false;
  bool autoClick = false;
  bool readOnlySkip = true;  // skip mode stops at text not read before
  bool resetPending = false;     // a reset asked for by a window event
  bool resetAfterWait = false;   // a reset chosen inside a wait; one-shot
  bool rightClickRunsRgosub = false;  // the right-click action calls the rgosub routine
};

}  // namespace korv
