// The handlers of the text commands: message window, waits and lookback (the table is in
// commands.cpp).
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

extern const std::span<const CommandEntry> kTextCommands;

// Message window
// (declarations of the message-window commands go here)

// Waits, skip and automatic modes, timers
// (declarations of the wait commands go here)

// Lookback and the page log
// (declarations of the lookback commands go here)

}  // namespace korv
