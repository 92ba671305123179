// The plug-in library cache: every plug-in entry point of every kind is looked up here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin_state.h"

namespace korv {

struct Engine;

// The entry point `entry` of the library a script names ("snow.dll", "sub\x.spi"). Names are
// compared byte for byte, so one library named in two letter cases loads twice; a name is
// loaded once, and a failed load is remembered. Nothing when the library cannot be loaded,
// lacks the entry or all 256 slots hold other names.
void* FindPluginEntry(Engine& engine, std::string_view library, const char* entry);

// The file names a script's library name may stand for, in the order they are tried: the
// name as written, the same stem with ".so", then "lib" + stem + ".so" (the folder part kept).
std::vector<std::string> PluginFileCandidates(std::string_view library);
// Loads the first candidate found that loads: in the game folder, then in the engine's own
// plug-in folder, letter case ignored in both, by absolute path. Nothing when none loads.
void* LoadPluginLibrary(Engine& engine, std::string_view library);

// Reads a plug-in name (a string expression) at the cursor and appends it lower-cased;
// a 51st entry stops the script ("SPI设定太多。"). For the spi and arc lists.
inline constexpr int kMaxPluginSpecifications = 50;
void AddPluginSpecification(Engine& engine, std::vector<std::string>& list);

}  // namespace korv
