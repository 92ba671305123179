// The page log of the lookback: the text of the current page as it is drawn, and the
// bounded list of committed pages and pre-text tags; with it the lookback's appearance.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "text/text_state.h"

namespace korv {

struct Engine;

// Appends bytes of drawn text to the current page (nothing while logging is off).
void AppendPageLog(Engine& engine, std::string_view bytes);
// Appends a line end to the page buffer when logging is on.
void AppendPageLogLineEnd(Engine& engine);
// Adds a pre-text tag (possibly empty) to the tag list.
void AppendPageLogTag(Engine& engine, std::string_view tag);
// Commits the current page to the log. Headless transcript: "page: TEXT", line ends shown
// as "\n" and a backslash as "\\".
void CommitPage(Engine& engine);
// Empties the log.
void FlushPageLog(Engine& engine);
// The engine reset: the log emptied and logging on.
void ResetPageLog(Engine& engine);
// n = 0: the current page; 1 the newest committed page … any n ≥ count: the oldest.
std::string PageText(const Engine& engine, int n);
// 1 the newest tag … any n ≥ count: the oldest; 0 (or less): the empty text.
std::string TagText(const Engine& engine, int n);

// The four default button pictures, for those lookbackbutton did not give; nothing when the
// buttons are sprites.
void LoadLookbackButtons(Engine& engine);

}  // namespace korv
