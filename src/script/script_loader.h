// Reading the script files into the ScriptBuffer and applying the header line.
#pragma once

#include <string>
#include <vector>

namespace korv {

struct Engine;
struct ScriptBuffer;

void LoadScript(Engine& engine);
// Reads the script files into a buffer of their own, without applying the header line (a
// reload). Faults stop with ScriptError as at the start.
void ReadScriptFiles(Engine& engine, ScriptBuffer& buffer);
// Every file name the loader looks for, plain files first.
std::vector<std::string> ScriptFileNames();

}  // namespace korv
