// The click and page waits, timed waits, skip and automatic modes, and the input flags the
// window's event handling sets for them.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;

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
  bool waitInterrupted = false;  // the right-click action jumped away during a wait
  bool loadDone = false;         // a system action loaded a save slot; one-shot
  int cursorKind = 0;            // 0 none, 1 click-wait cursor, 2 page-wait cursor
  int cursorX = 0, cursorY = 0;  // where the wait cursor is drawn
};

// The click (cursorKind 1) or page (2) wait, or a wait without cursor (0). True when it
// was interrupted (a jump, reset or load); the caller then ends its text line at once.
bool WaitAtMarker(Engine& engine);

// Waits ms milliseconds; with cutShort the player may end it early.
void TimedWait(Engine& engine, std::int32_t ms, bool cutShort);

// The skip key: Ctrl (with Alt under ctrlalt) held while the game window has the focus.
bool SkipKeyHeld(Engine& engine);

}  // namespace korv
