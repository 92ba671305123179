// The message window's state as far as the interpreter reads it; the window itself (layout,
// glyphs, tags) is the text subsystem's to grow.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/settings.h"

namespace korv {

struct Engine;

enum class InterruptedWait { kNone, kClick, kPage };

struct MessageWindow {
  int column = 0;      // text position, cells
  int line = 0;        // text position, lines
  int lineCount = 16;  // lines the window holds
  int clickstrLines = 0;  // lines at the page end where clickstr waits become page waits
  // A click or page wait that was handed to the textgosub routine; `return` finishes it.
  InterruptedWait interrupted = InterruptedWait::kNone;
  bool textgosubRunning = false;
  bool interruptedAtLineEnd = false;  // the click wait stood at the end of a script line
  // gettag counts the tags it takes, so a pretextgosub routine that returns without taking
  // its tag is caught instead of being called for ever.
  int tagsTaken = 0;
  std::int32_t lastTagHookOffset = -1;
  int lastTagHookTagsTaken = 0;
  TextSettings settings;
};

void ResetMessageWindow(Engine& engine);

// Shows one assembled text line (markers included).
void DisplayText(Engine& engine, std::string_view text);
// Starts a new page of the message window.
void NewPage(Engine& engine);

}  // namespace korv
