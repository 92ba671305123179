#include "persist/persist.h"

#include "core/engine.h"

namespace korv {

void TakeSnapshot(Engine&) {
  // The save slots take their snapshot here once they exist.
}

void LoadGlobalVariables(Engine& engine) {
  // No global data file is read yet: the globals start at 0 and empty.
  Variables& vars = engine.vars;
  for (int i = std::max(0, engine.startup.globalBorder); i < kVariableCount; ++i) {
    vars.num[i] = 0;
    vars.str[i].clear();
  }
}

}  // namespace korv
