// The page log of the lookback, as far as the interpreter feeds it.
#pragma once

#include <string_view>

namespace korv {

struct Engine;

// Adds a pre-text tag (possibly empty) to the tag list of the current page.
void AppendPageLogTag(Engine& engine, std::string_view tag);
// Commits the current page to the log.
void CommitPage(Engine& engine);
// Appends a line end to the page buffer when logging is on.
void AppendPageLogLineEnd(Engine& engine);
// Starts a new page of the message window.
void NewPage(Engine& engine);

}  // namespace korv
