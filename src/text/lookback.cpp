#include "text/lookback.h"

#include "core/engine.h"

namespace korv {

int Lookback(Engine&) { return 0; }
void DrawLookbackPage(Engine&, std::string_view, int) {}

}  // namespace korv
