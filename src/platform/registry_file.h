// Registry values for getreg, from a plain text file in the game folder: there is no
// registry. One value a line, "key path / value name = value"; blanks around the key path,
// the value name and the value are dropped; key paths and value names match in any ASCII
// letter case, with "\" and "/" inside the key path alike; lines starting with ";" or "#"
// are comments. The bytes are code page 936, as the script's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv {

inline constexpr const char* kRegistryFileName = "registry.txt";

// The value of the first matching line, or nothing.
std::optional<std::string> FindRegistryValue(std::string_view fileText, std::string_view keyPath,
                                             std::string_view valueName);

}  // namespace korv
