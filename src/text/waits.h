// The click and page waits, timed waits, skip and automatic modes, and the input flags the
// window's event handling sets for them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "text/text_state.h"

namespace korv {

struct Engine;

// The click (cursorKind 1) or page (2) wait, or a wait without cursor (0). True when it
// was interrupted (a jump, reset or load); the caller then ends its text line at once.
bool WaitAtMarker(Engine& engine);

// Waits ms milliseconds; with cutShort the player may end it early.
void TimedWait(Engine& engine, std::int32_t ms, bool cutShort);

// The automatic mode's end of a wait begun at start: the voice has finished and the time
// has passed (a voice played as music is stopped once it has ended).
bool AutoModeEndReached(Engine& engine, std::uint32_t start);
// The voice test of the automatic mode: the wave, sound channel 0, or music played as a voice.
bool VoiceStillPlaying(Engine& engine);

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

// The right-click action of the waits (also Escape): the system action the menus connect.
void RunRightClickAction(Engine& engine);

// Hides the message window and the windowchip sprites until a click, Space or Escape.
void EraseWindowUntilClick(Engine& engine);

}  // namespace korv
