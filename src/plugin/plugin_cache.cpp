#include "plugin/plugin_cache.h"

#include "core/engine.h"
#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {

namespace {

// Windows library names are found as shared objects of the same name.
std::string SharedObjectName(std::string_view library) {
  std::string name(library);
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + ".so";
}

void* LoadLibraryNamed(Engine& engine, std::string_view library) {
  const std::string name = SharedObjectName(library);
  if (const auto path = engine.platform.files.Find(name)) {
    if (void* loaded = OpenDynamicLibrary(*path)) return loaded;
  }
  const std::size_t slash = name.find_last_of("\\/");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.empty() || file == "." || file == "..") return nullptr;
  return OpenDynamicLibrary(EnginePluginFolder() / file);
}

}  // namespace

PluginLibraryCache::~PluginLibraryCache() {
  for (Slot& slot : slots) CloseDynamicLibrary(slot.library);
}

void* FindPluginEntry(Engine& engine, std::string_view library, const char* entry) {
  for (PluginLibraryCache::Slot& slot : engine.plugins.libraries.slots) {
    if (slot.name.empty()) {
      if (library.empty()) return nullptr;
      slot.name = std::string(library);
      slot.library = LoadLibraryNamed(engine, library);
      return FindDynamicSymbol(slot.library, entry);
    }
    if (slot.name == library) return FindDynamicSymbol(slot.library, entry);
  }
  return nullptr;
}

}  // namespace korv

namespace korv {

void AddPluginSpecification(Engine& engine, std::vector<std::string>& list) {
  std::string entry = EvalString(engine);
  if (static_cast<int>(list.size()) >= kMaxPluginSpecifications)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyPlugins);
  for (char& c : entry)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  list.push_back(std::move(entry));
}

}  // namespace korv
