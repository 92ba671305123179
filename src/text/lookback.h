// The lookback screen: earlier pages shown again in the message window.
#pragma once

#include <string_view>

namespace korv {

struct Engine;

// Shows the lookback; 1 when something was shown, 0 when there was nothing to show or a
// reset was asked for.
int Lookback(Engine& engine);

// Lays a logged page out in the message window in one colour (red × 65536 + green × 256 +
// blue), into the DisplayFrame only, each cell presented at once: the page drawing of the
// lookback, with the message window's layout rules.
void DrawLookbackPage(Engine& engine, std::string_view pageText, int colour);

}  // namespace korv
