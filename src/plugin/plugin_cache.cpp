/*
 * Turns a library name from a script into a loaded library and its entry points. FindPluginEntry
 * searches the engine's slots and, for a new name, has LoadPluginLibrary try the names from
 * PluginFileCandidates in the game's files and then in the engine's plug-in folder. The slots fill
 * from the front and are not freed here, so the first empty one marks the end of the names in use.
 */
#include "plugin/plugin_cache.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/engine.h"
#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {

namespace fs = std::filesystem;

namespace {

// Changes only the letters A to Z, whatever the locale.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The file in the engine's own plug-in folder whose name equals `file` in any letter case.
std::optional<fs::path> FindInEngineFolder(const std::string& file) {
  std::error_code ec;
  const fs::path folder = EnginePluginFolder();
  const std::string wanted = Lowered(file);
  // A folder that is missing or cannot be read sets ec and ends the loop, so it counts as holding
  // no match.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (Lowered(it->path().filename().string()) != wanted) continue;
    if (it->is_regular_file(ec)) return fs::absolute(it->path(), ec);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> PluginFileCandidates(std::string_view library) {
  const std::size_t slash = library.find_last_of("\\/");
  const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder = library.substr(0, fileStart);
  const std::string_view file = library.substr(fileStart);
  if (file.empty()) return {};
  // The dot is sought in the file part alone, so one in a folder name is not taken for an
  // extension. "sub\snow.dll" gives "sub\snow.dll", "sub\snow.so" and "sub\libsnow.so".
  const std::size_t dot = file.find_last_of('.');
  const std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
  std::vector<std::string> names{std::string(library)};
  const std::string shared = std::string(folder) + std::string(stem) + ".so";
  // A name already ending in ".so" would otherwise be tried twice: "snow.so" gives just "snow.so"
  // and "libsnow.so".
  if (shared != names[0]) names.push_back(shared);
  names.push_back(std::string(folder) + "lib" + std::string(stem) + ".so");
  return names;
}

void* LoadPluginLibrary(Engine& engine, std::string_view library) {
  const std::vector<std::string> names = PluginFileCandidates(library);
  // The game's own copy first; a candidate that is no Linux library (a Windows ".dll" beside
  // its ".so") gives way to the next.
  for (const std::string& name : names) {
    const auto path = engine.platform.files.Find(name);
    if (!path) continue;
    std::error_code ec;
    if (void* loaded = OpenDynamicLibrary(fs::absolute(*path, ec))) return loaded;
  }
  for (const std::string& name : names) {
    const std::size_t slash = name.find_last_of("\\/");
    // The folder part is dropped, as the engine's folder is searched without its subfolders:
    // "sub\snow.so" is looked for there as "snow.so".
    const auto path =
        FindInEngineFolder(slash == std::string::npos ? name : name.substr(slash + 1));
    if (!path) continue;
    if (void* loaded = OpenDynamicLibrary(*path)) return loaded;
  }
  return nullptr;
}

void* FindPluginEntry(Engine& engine, std::string_view library, const char* entry) {
  // An empty name marks a free slot, so it can never serve as a key.
  if (library.empty()) return nullptr;
  for (PluginLibraryCache::Slot& slot : engine.plugins.libraries.slots) {
    if (slot.name.empty()) {
      // The name is stored whether or not the load succeeds; this is what keeps a failed library
      // from being tried again.
      slot.name = std::string(library);
      slot.library = LoadPluginLibrary(engine, library);
      return FindDynamicSymbol(slot.library, entry);
    }
    if (slot.name == library) return FindDynamicSymbol(slot.library, entry);
  }
  return nullptr;
}

void AddPluginSpecification(Engine& engine, std::vector<std::string>& list) {
  std::string entry = EvalString(engine);
  if (static_cast<int>(list.size()) >= kMaxPluginSpecifications)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyPlugins);
  list.push_back(Lowered(entry));
}

}  // namespace korv
