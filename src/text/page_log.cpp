#include "text/page_log.h"

#include "core/engine.h"

namespace korv {

// The lookback keeps nothing yet; these are the points where the interpreter feeds it.
void AppendPageLogTag(Engine&, std::string_view) {}
void CommitPage(Engine&) {}
void AppendPageLogLineEnd(Engine&) {}

void NewPage(Engine& engine) {
  engine.text.column = 0;
  engine.text.line = 0;
}

}  // namespace korv
