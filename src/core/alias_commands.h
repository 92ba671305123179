// numalias, stralias, dim and intlimit.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;

void cmd_numalias(Engine& engine);
void cmd_stralias(Engine& engine);
void cmd_dim(Engine& engine);
void cmd_intlimit(Engine& engine);

}  // namespace korv
