#include "core/engine.h"
#include "text/lookback.h"

namespace korv {

void DrawLookbackPage(Engine&, std::string_view, int) {}

}  // namespace korv
