/*
 * Gathers the text drawn on the current page and turns it into a bounded history. Appended bytes
 * collect in log.current and clear log.committed; a commit records them in the transcript, moves
 * them to the back of log.pages and drops the oldest pages above the lookback limit. The committed
 * flag makes a second commit without new text do nothing. PageText counts back from the newest
 * page, with 0 for the one still being written.
 */
#include "text/page_log.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/image_loader.h"
#include "script/lead_byte.h"

namespace korv {
namespace {

constexpr const char* kDefaultButtonFiles[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp",
                                                "doffcur.bmp"};

// One record line: line ends as "\n", backslashes doubled, double-byte characters whole
// (their second byte may be a backslash).
std::string EscapeForRecord(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte that ends the text has no second byte and is copied by the single-byte branch.
    if (IsLeadByte(c) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void AppendPageLog(Engine& engine, std::string_view bytes) {
  PageLog& log = engine.log;
  if (!log.logging) return;
  log.committed = false;
  // A page longer than the buffer keeps its beginning.
  const std::size_t room =
      kPageLogCapacity - std::min<std::size_t>(log.current.size(), kPageLogCapacity);
  log.current.append(bytes.substr(0, room));
}

void AppendPageLogLineEnd(Engine& engine) { AppendPageLog(engine, "\n"); }

void AppendPageLogTag(Engine& engine, std::string_view tag) { engine.log.tags.emplace_back(tag); }

void CommitPage(Engine& engine) {
  PageLog& log = engine.log;
  if (!log.logging || log.committed) return;
  log.committed = true;
  if (!log.current.empty()) {
    engine.platform.transcript.Record("page", EscapeForRecord(log.current));
    log.pages.push_back(std::move(log.current));
  }
  log.current.clear();
  // spoken is an offset into current, so it must restart with the page or the start of the next
  // one would count as said.
  log.spoken = 0;
  const std::size_t keep =
      static_cast<std::size_t>(std::max(engine.text.settings.lookbackPages, 0));
  while (log.pages.size() > keep) {
    log.pages.pop_front();
    // One tag goes with each dropped page, so the two lists shrink together from their old ends.
    if (!log.tags.empty()) log.tags.pop_front();
  }
}

void FlushPageLog(Engine& engine) {
  PageLog& log = engine.log;
  log.pages.clear();
  log.tags.clear();
  log.current.clear();
  log.spoken = 0;
  // With the buffer empty no page is recorded; while logging is on, this leaves committed set
  // until new text arrives.
  CommitPage(engine);
}

void ResetPageLog(Engine& engine) {
  engine.log.logging = true;
  engine.log.committed = false;
  FlushPageLog(engine);
}

std::string PageText(const Engine& engine, int n) {
  const PageLog& log = engine.log;
  if (n == 0) return log.current;
  if (n < 0 || log.pages.empty()) return {};
  // With three pages, n = 1 reads index 2, and n = 5 is cut to 3 and reads index 0.
  const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(n), log.pages.size());
  return log.pages[log.pages.size() - back];
}

std::string TagText(const Engine& engine, int n) {
  const PageLog& log = engine.log;
  if (n <= 0 || log.tags.empty()) return {};
  const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(n), log.tags.size());
  return log.tags[log.tags.size() - back];
}

void LoadLookbackButtons(Engine& engine) {
  if (engine.text.settings.lookbackSprites) return;
  LookbackLook& look = engine.log.look;
  BuiltInPictureLoads builtIn(engine);
  for (int i = 0; i < 4; ++i)
    if (!look.buttonGiven[i]) LoadTaggedImage(engine, look.buttons[i], kDefaultButtonFiles[i]);
}

}  // namespace korv
