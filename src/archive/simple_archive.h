// The second archive format, read by the engine itself for the plug-in name "vexunarc.dll":
// big-endian entry count (2 bytes) and data base (4), then per entry a 0-terminated name, an
// offset from the data base (4) and a length (4). Entries are stored, never packed.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

namespace korv {

struct SimpleArchiveEntry {
  std::uint64_t position = 0;  // data base + offset
  std::uint32_t length = 0;
};

// The first entry whose stored name equals `request` byte for byte; nothing when none does
// or the index is cut short.
std::optional<SimpleArchiveEntry> FindInSimpleArchive(std::istream& in, std::string_view request);

}  // namespace korv
