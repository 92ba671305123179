// The page log of the lookback: the text of the current page as it is drawn, and the
// bounded list of committed pages and pre-text tags.
#pragma once

#include <string>
#include <string_view>
#include <deque>

namespace korv {

struct Engine;

inline constexpr int kPageLogCapacity = 5000;  // bytes of the current page

struct PageLog {
  std::deque<std::string> pages;  // committed page texts, oldest first
  std::deque<std::string> tags;   // the tag of every text line through pretextgosub
  bool committed = false;         // the current buffer was committed and not written since
  std::string current;            // the current page's text, at most kPageLogCapacity bytes
  bool logging = true;            // lookbackon / lookbackoff
};

// Appends bytes of drawn text to the current page (nothing while logging is off).
void AppendPageLog(Engine& engine, std::string_view bytes);
// Appends a line end to the page buffer when logging is on.
void AppendPageLogLineEnd(Engine& engine);
// Adds a pre-text tag (possibly empty) to the tag list.
void AppendPageLogTag(Engine& engine, std::string_view tag);
// Commits the current page to the log (headless: a "page: TEXT" record).
void CommitPage(Engine& engine);
// Empties the log.
void FlushPageLog(Engine& engine);
// n = 0: the current page; 1 the newest committed page … any n ≥ count: the oldest.
std::string PageText(const Engine& engine, int n);
std::string TagText(const Engine& engine, int n);

}  // namespace korv
