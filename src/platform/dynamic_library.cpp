/*
 * Loads plug-ins through dlopen and works out their folder from the running program's own path.
 */
#include "platform/dynamic_library.h"

#include <system_error>

#include <dlfcn.h>

namespace korv {

void* OpenDynamicLibrary(const std::filesystem::path& path) {
  // RTLD_NOW makes a library with unresolved functions fail here rather than at their first call.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindDynamicSymbol(void* library, const char* name) {
  return library == nullptr ? nullptr : ::dlsym(library, name);
}

std::filesystem::path EnginePluginFolder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "plugins";
  // A build folder keeps them beside the program, an installed korv in PREFIX/lib/korv.
  const std::filesystem::path beside = program.parent_path() / "plugins";
  // /usr/bin/korv gives /usr/lib/korv/plugins.
  const std::filesystem::path installed = program.parent_path().parent_path() / "lib/korv/plugins";
  // With neither folder present, the one beside the program is returned.
  if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec))
    return installed;
  return beside;
}

}  // namespace korv
