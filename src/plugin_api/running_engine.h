// The engine the plug-in exports work on (exports.cpp): set when an Engine is made, cleared
// when it goes, because a C callback carries no context of its own.
#pragma once

namespace korv {

struct Engine;

void SetRunningEngine(Engine* engine);
Engine* RunningEngine();

}  // namespace korv
