// Reading the script files into the ScriptBuffer and applying the header line.
#pragma once

namespace korv {

struct Engine;

void LoadScript(Engine& engine);

}  // namespace korv
