// The classic choice: texts written into the message window, one picked with the mouse or
// the cursor keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

struct Engine;

// The choice loop at the message window's text position: the chosen index, −1 when the
// right-click action restarted or loaded the game meanwhile, 0 when a reset is pending.
int SelectChoice(Engine& engine, const std::vector<std::string>& texts);

}  // namespace korv
