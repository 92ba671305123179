// The index at the start of a KPA archive file, read from bytes already in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace korv {

struct KpaEntryView {
  std::string_view name;  // as stored (backslash separators, any case)
  std::uint8_t kind = 0;
  std::uint32_t offset = 0;  // data base + the entry's own offset
  std::uint32_t storedLength = 0;
  std::uint32_t unpackedLength = 0;
};

enum class KpaParse {
  kComplete,  // every entry was read (or the visitor stopped the walk)
  kShort,     // the bytes end inside the header or an entry (more bytes may complete it)
  kDamaged,   // an entry name longer than 255 bytes: the format never holds one
};

// Visits the entries of the index that starts at `bytes` (the leading bytes already skipped)
// in order; the visitor returns false to stop. Never reads outside `bytes`.
KpaParse ParseKpaIndex(std::span<const std::uint8_t> bytes,
                       const std::function<bool(const KpaEntryView&)>& visit);

// The longest an index of that many entries can be, for reading a file's index in one go.
inline std::size_t MaxKpaIndexSize(std::uint32_t entryCount) {
  return 6 + static_cast<std::size_t>(entryCount) * (256 + 13);
}

// Names as the archives compare them: "/" becomes "\"; ArchiveLower also folds ASCII capitals,
// byte by byte (the second byte of a double-byte character as well).
std::string ArchiveSlashes(std::string_view name);
std::string ArchiveLower(std::string_view name);

}  // namespace korv
