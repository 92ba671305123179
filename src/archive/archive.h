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

#include "archive/archive_state.h"

namespace korv {

struct Engine;

// Back to the start values of a definition-block pass (folder and plug-in list).
void ResetArchiveSettings(Engine& engine);

// What FindInArchive reports.
struct ArchiveHit {
  std::string archiveName;            // as a script names it ("arc.kpa", "dir\arc2.kpa")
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
