#include "persist/persist.h"

#include "core/engine.h"

namespace korv {

void TakeSnapshot(Engine&) {
  // The save slots take their snapshot here once they exist.
}

}  // namespace korv
