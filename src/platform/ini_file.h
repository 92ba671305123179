// Profile (INI) files for getini, read with GLib's key-file reader and looked up the way the
// Windows profile reader does: section and key in any letter case, the first of duplicates,
// blanks around the value dropped and one pair of enclosing quotes removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The value in code page 936, cut to maxBytes at a character boundary; nothing when the
// file, the section or the key is missing.
std::optional<std::string> ReadIniValue(const std::filesystem::path& file,
                                        std::string_view cp936Section, std::string_view cp936Key,
                                        std::size_t maxBytes);

}  // namespace korv
