#include "platform/dynamic_library.h"

#include <system_error>

#include <dlfcn.h>

namespace korv {

void* OpenDynamicLibrary(const std::filesystem::path& path) {
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindDynamicSymbol(void* library, const char* name) {
  return library == nullptr ? nullptr : ::dlsym(library, name);
}

void CloseDynamicLibrary(void* library) {
  if (library != nullptr) ::dlclose(library);
}

std::filesystem::path EnginePluginFolder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("plugins") : program.parent_path() / "plugins";
}

}  // namespace korv
