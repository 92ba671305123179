// The plug-in library cache: every plug-in entry point of every kind is looked up here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin_state.h"

namespace korv {

struct Engine;

// The entry point `entry` of the library a script names ("foo.dll", "sub\foo.dll"): names are
// compared byte for byte; the library is "foo.so" in the game folder, else in the engine's
// plug-in folder. Nothing when it cannot be loaded, lacks the entry or all slots are taken.
void* FindPluginEntry(Engine& engine, std::string_view library, const char* entry);

// Reads a plug-in name (a string expression) at the cursor and appends it lower-cased;
// a 51st entry stops the script ("SPI设定太多。"). For the spi and arc lists.
inline constexpr int kMaxPluginSpecifications = 50;
void AddPluginSpecification(Engine& engine, std::vector<std::string>& list);

}  // namespace korv
