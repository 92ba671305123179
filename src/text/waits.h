// The click and page waits, timed waits, skip and automatic modes, and the input flags the
// window's event handling sets for them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/surface.h"

namespace korv {

struct Engine;

// What the right click (or Escape) does inside a click or page wait.
enum class RightClickMode : int {
  kOff = -2,       // roff
  kLookback = -1,  // rlookback
  kErase = 0,      // hide the message window until the next click
  kMenu = 1,       // rmenu
  kGosub = 2,      // rgosub
};

struct AutoModeRange {
  bool set = false;
  std::int32_t minimum = 0, maximum = 0;
};

struct Waits {
  bool leftClick = false;
  bool rightClick = false;
  bool skipMode = false;
  bool autoMode = false;
  bool autoClick = false;
  bool readOnlySkip = true;  // skip mode stops at text not read before
  bool autoModeAllowed = false;  // automode in the definition block
  // Milliseconds; negative: −autoModeTime per cell of the last text line.
  std::int32_t autoModeTime = 1000;
  AutoModeRange autoModeRange;  // automode_time2: the automatic-speed dialog's limits
  std::int32_t autoClickTime = 0;
  bool resetPending = false;     // a reset asked for by a window event
  bool resetAfterWait = false;   // a reset chosen inside a wait; one-shot
  bool rightClickRunsRgosub = false;  // the right-click action calls the rgosub routine
  RightClickMode rightClickMode = RightClickMode::kErase;  // when rgosub is not set
  bool inSystemAction = false;        // the right-click action does not nest
  bool waitInterrupted = false;  // the right-click action jumped away during a wait
  bool loadDone = false;         // a system action loaded a save slot; one-shot
  std::uint32_t timerBase = 0;   // resettimer
  int cursorKind = 0;            // 0 none, 1 click-wait cursor, 2 page-wait cursor
  int cursorX = 0, cursorY = 0;  // where the wait cursor is drawn
  // The click-wait (0) and page-wait (1) cursors, and the screen under the cursor.
  std::array<Surface, 2> cursors;
  Surface cursorBackground;
};

// The click (cursorKind 1) or page (2) wait, or a wait without cursor (0). True when it
// was interrupted (a jump, reset or load); the caller then ends its text line at once.
bool WaitAtMarker(Engine& engine);

// Waits ms milliseconds; with cutShort the player may end it early.
void TimedWait(Engine& engine, std::int32_t ms, bool cutShort);

// The skip key: Ctrl (with Alt under ctrlalt) held while the game window has the focus.
bool SkipKeyHeld(Engine& engine);

// Every change of the two modes goes through these, so the transcript sees each change once.
void SetSkipMode(Engine& engine, bool on);
void SetAutoMode(Engine& engine, bool on);

// The menu's SKIP: refused at a statement not yet read while read-text-only skip is on.
void RequestSkipMode(Engine& engine);
// The menu's AUTO: only when the definition block allowed the automatic mode.
void RequestAutoMode(Engine& engine);

// The engine reset's part: modes off, the two default wait cursors loaded (a missing
// picture leaves that wait without a cursor).
void ResetWaits(Engine& engine);

// The right-click action of the waits (also Escape); the menu forms come with the menus.
void RunRightClickAction(Engine& engine);

}  // namespace korv
