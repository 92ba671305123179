#include "text/lookback.h"

#include "core/engine.h"

namespace korv {

int Lookback(Engine&) { return 0; }

}  // namespace korv
