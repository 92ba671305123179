// Loading shared objects by path and finding their entry points.
#pragma once

#include <filesystem>

namespace korv {

// A loaded library (RTLD_NOW | RTLD_LOCAL) or nullptr when it cannot be loaded. Nothing here
// unloads one: the engine keeps its plug-ins until the process ends.
void* OpenDynamicLibrary(const std::filesystem::path& path);
void* FindDynamicSymbol(void* library, const char* name);
// The folder of the engine's own plug-ins: "plugins" beside the running program, or
// PREFIX/lib/korv/plugins for an installed one.
std::filesystem::path EnginePluginFolder();

}  // namespace korv
