// The page log of the lookback: the text of the current page as it is drawn, and the
// bounded list of committed pages and pre-text tags; with it the lookback's appearance.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace korv {

struct Engine;

inline constexpr int kPageLogCapacity = 5000;  // bytes of the current page

// The lookback buttons, in the order lookbackbutton takes them.
enum LookbackButton { kUpHighlighted = 0, kUpNormal = 1, kDownHighlighted = 2, kDownNormal = 3 };

struct LookbackLook {
  std::int32_t colour = 0xFFFF40;  // red × 65536 + green × 256 + blue
  std::array<Surface, 4> buttons;
  std::array<bool, 4> buttonGiven{};  // set by lookbackbutton; the defaults leave it alone
  std::string pageTurnVoice;          // lookbackvoice
};

struct PageLog {
  std::deque<std::string> pages;  // committed page texts, oldest first
  std::deque<std::string> tags;   // the tag of every text line through pretextgosub
  bool committed = false;         // the current buffer was committed and not written since
  std::string current;            // the current page's text, at most kPageLogCapacity bytes
  bool logging = true;            // lookbackon / lookbackoff
  LookbackLook look;
};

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
