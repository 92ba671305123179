#include "text/page_log.h"

#include "core/engine.h"

namespace korv {

// The lookback keeps nothing yet; these are the points where the text feeds it.
void AppendPageLog(Engine&, std::string_view) {}
void AppendPageLogTag(Engine&, std::string_view) {}
void CommitPage(Engine&) {}
void AppendPageLogLineEnd(Engine&) {}
void FlushPageLog(Engine&) {}
std::string PageText(const Engine&, int) { return {}; }
std::string TagText(const Engine&, int) { return {}; }

}  // namespace korv
