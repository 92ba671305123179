// The archive files of a game: their names and reading their indexes from disk.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/kpa_index.h"

namespace korv {

// The script-style name of a numbered archive in a folder (empty = the game folder):
// "arc.kpa" for 0, "arc%d.kpa" for 1 … 9, with "%s\" before them inside a folder.
std::string KpaArchiveName(std::string_view folder, int number);
// The name of the archive of an index number (0 … 9 numbered, 10 the extra archive).
std::string IndexedArchiveName(const ArchiveSettings& settings, int number);

enum class KpaFileRead { kMissing, kComplete, kShort };

// Reads the index of a KPA file (the skip applied) and visits its entries in order.
KpaFileRead ReadKpaIndexFile(const std::filesystem::path& path, int skip,
                             const std::function<bool(const KpaEntryView&)>& visit);

// Reads `length` bytes at `position` of a file, fewer where the file ends first (a stream
// read to its end); nothing when it cannot be opened or ends before `position`.
std::optional<std::string> ReadFileRange(const std::filesystem::path& path, std::uint64_t position,
                                         std::uint64_t length);

}  // namespace korv
