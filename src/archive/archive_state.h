// The records of the archives: the settings, the in-memory index of the KPA archives and
// the LZSS window that carries over from one decode to the next.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korv {

// Bytes 239 … 255 carry over from one decode to the next, so the window lives with the
// archives of the engine.
struct LzssWindow {
  std::array<std::uint8_t, 256> bytes{};
};

// Packing kinds of a KPA entry.
enum class EntryKind : std::uint8_t { kStored = 0, kSpb = 1, kLzss = 2 };

// Settings of the definition block (kpa, kp2, kp3, kpadir, addkpadir, arc).
struct ArchiveSettings {
  bool enabled = false;
  bool oneLeadingByte = false;       // kp2
  bool twoLeadingBytes = false;      // kp3
  std::string folder;                // numbered archives; empty = the game folder
  std::string extraFolder;           // one more "arc.kpa"; empty = none
  std::vector<std::string> plugins;  // "archive path|library path", lower-cased

  // Bytes at the start of every KPA file that are not part of the format.
  int Skip() const { return (oneLeadingByte ? 1 : 0) + (twoLeadingBytes ? 2 : 0); }
};

// One record of the in-memory index.
struct ArchiveEntry {
  std::uint8_t archiveNumber = 0;  // 0 … 9 numbered, 10 the extra archive
  std::uint8_t kind = 0;
  std::uint32_t offset = 0;  // data base already added; the skip is not
  std::uint32_t storedLength = 0;
  std::uint32_t unpackedLength = 0;
};

// Lower-cased names → the first entry of that name in archive order, in one flat table: a
// look-up reads one slot and one record (a node-based map read the bucket, the node and the
// key's own bytes, each a cache miss in a large index).
struct ArchiveIndex {
  bool built = false;
  std::size_t count = 0;  // names indexed
  // Each record: the ArchiveEntry, the name's length, the name; none that fits in a cache
  // line crosses into the next, so a look-up misses the cache once for it.
  struct alignas(64) Line {
    std::uint8_t bytes[64];
  };
  std::vector<Line> records;
  std::size_t recordBytes = 0;  // used of records
  // Open addressing over a power of two: the hash's top 32 bits above the record's offset + 1,
  // 0 for an empty slot.
  std::vector<std::uint64_t> slots;
  std::array<std::filesystem::path, 11> files;  // the archive of each number, found once
};

struct Archives {
  ArchiveSettings settings;
  ArchiveIndex index;
  LzssWindow lzssWindow;
};

}  // namespace korv
