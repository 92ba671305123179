// Archived resources: the KPA archives of the game (numbered "arc.kpa", "arc1.kpa" …
// "arc9.kpa" plus one in an extra folder) and archives served by archive plug-ins.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/lzss.h"

namespace korv {

struct Engine;

// Packing kinds of a KPA entry.
enum class EntryKind : std::uint8_t { kStored = 0, kSpb = 1, kLzss = 2 };

// Settings of the definition block (kpa, kp2, kp3, kpadir, addkpadir, arc).
struct ArchiveSettings {
  bool enabled = false;
  bool oneLeadingByte = false;   // kp2
  bool twoLeadingBytes = false;  // kp3
  std::string folder;            // numbered archives; empty = the game folder
  std::string extraFolder;       // one more "arc.kpa"; empty = none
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

// Lower-cased names → the first entry of that name in archive order. Same results as walking
// insertion-ordered buckets, in one hash lookup.
struct ArchiveIndex {
  bool built = false;
  std::unordered_map<std::string, ArchiveEntry> entries;
  std::array<std::filesystem::path, 11> files;  // the archive of each number, found once
};

struct Archives {
  ArchiveSettings settings;
  ArchiveIndex index;
  LzssWindow lzssWindow;
};

// Back to the start values of a definition-block pass (folder and plug-in list).
void ResetArchiveSettings(Engine& engine);

// What FindInArchive reports.
struct ArchiveHit {
  std::string archiveName;  // as a script names it ("arc.kpa", "dir\arc2.kpa")
  std::filesystem::path archivePath;  // the file on disk
  std::uint8_t kind = 0;
  std::uint32_t offset = 0;  // entry offset without the skip: readers seek offset + Skip()
  std::uint32_t storedLength = 0;
  std::uint32_t unpackedLength = 0;
};

// Builds the index once (later calls return at once). EngineReset calls it when archives
// are enabled.
void BuildArchiveIndex(Engine& engine);

// Finds a resource in the KPA archives ("/" or "\" separators, any letter case through the
// index; before the index exists only entries stored in lower case match).
std::optional<ArchiveHit> FindInArchive(Engine& engine, std::string_view name);

// The stored bytes of an entry (skip applied), cut where the archive file ends; nothing when
// the archive cannot be read.
std::optional<std::string> ReadArchiveEntry(Engine& engine, const ArchiveHit& hit);

// Writes the resource as a file in the private temporary folder (from a KPA archive when
// archives are enabled, else through the archive plug-ins) and returns its path; nothing when
// no archive holds it. A name whose last part would leave the folder is refused (nothing).
// An spb entry, or an archive or output file that cannot be opened, stops the script
// ("没有开启%s。").
std::optional<std::filesystem::path> ExtractResource(Engine& engine, std::string_view name);

}  // namespace korv
