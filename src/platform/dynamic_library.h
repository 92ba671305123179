// Loading shared objects by path and finding their entry points.
#pragma once

#include <filesystem>

namespace korv {

// A loaded library or nullptr when it cannot be loaded.
void* OpenDynamicLibrary(const std::filesystem::path& path);
void* FindDynamicSymbol(void* library, const char* name);
void CloseDynamicLibrary(void* library);
// The folder of the engine's own plug-ins: "plugins" beside the running program.
std::filesystem::path EnginePluginFolder();

}  // namespace korv
