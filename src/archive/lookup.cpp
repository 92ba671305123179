// The index of the KPA archives and the lookup of a name in it or, before it exists, on disk.
#include <optional>

#include "archive/archive.h"
#include "archive/archive_files.h"
#include "core/engine.h"
#include "platform/files.h"

namespace korv {

namespace {

constexpr int kExtraArchive = 10;

std::optional<std::filesystem::path> ArchiveFile(Engine& engine, const std::string& name) {
  return engine.platform.files.Find(name);
}

ArchiveHit MakeHit(std::string archiveName, std::filesystem::path path, const ArchiveEntry& e) {
  return ArchiveHit{std::move(archiveName), std::move(path), e.kind, e.offset,
                    e.storedLength,         e.unpackedLength};
}

// One folder's numbered archives in order, up to the first missing one. Stops at the first
// stored name equal to the request; nothing when none matches. `failed` is set when a file
// was cut short, which ends the whole search.
std::optional<ArchiveHit> ScanFolder(Engine& engine, std::string_view folder,
                                     const std::string& request, bool& failed) {
  const int skip = engine.archives.settings.Skip();
  for (int number = 0; number < 10; ++number) {
    const std::string name = KpaArchiveName(folder, number);
    const auto path = ArchiveFile(engine, name);
    if (!path) return std::nullopt;
    std::optional<ArchiveHit> hit;
    const KpaFileRead read = ReadKpaIndexFile(*path, skip, [&](const KpaEntryView& entry) {
      if (entry.name != request) return true;
      hit = MakeHit(name, *path,
                    ArchiveEntry{static_cast<std::uint8_t>(number), entry.kind, entry.offset,
                                 entry.storedLength, entry.unpackedLength});
      return false;
    });
    if (hit) return hit;
    if (read == KpaFileRead::kMissing) return std::nullopt;
    if (read == KpaFileRead::kShort) {
      failed = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Reads the archives from disk, comparing the stored names as stored with the lowered request.
std::optional<ArchiveHit> ScanDisk(Engine& engine, std::string_view name, bool withExtra) {
  const ArchiveSettings& settings = engine.archives.settings;
  const std::string request = ArchiveLower(name);
  bool failed = false;
  if (auto hit = ScanFolder(engine, settings.folder, request, failed)) return hit;
  if (failed || !withExtra || settings.extraFolder.empty()) return std::nullopt;
  return ScanFolder(engine, settings.extraFolder, request, failed);
}

}  // namespace

void BuildArchiveIndex(Engine& engine) {
  ArchiveIndex& index = engine.archives.index;
  if (index.built) return;
  index.built = true;
  const ArchiveSettings& settings = engine.archives.settings;
  const int last = settings.extraFolder.empty() ? 9 : kExtraArchive;
  for (int number = 0; number <= last; ++number) {
    const auto path = ArchiveFile(engine, IndexedArchiveName(settings, number));
    if (!path) return;
    index.files[number] = *path;
    const KpaFileRead read = ReadKpaIndexFile(*path, settings.Skip(), [&](const KpaEntryView& e) {
      index.entries.try_emplace(ArchiveLower(e.name),
                                ArchiveEntry{static_cast<std::uint8_t>(number), e.kind, e.offset,
                                             e.storedLength, e.unpackedLength});
      return true;
    });
    if (read != KpaFileRead::kComplete) return;
  }
}

std::optional<ArchiveHit> FindInArchive(Engine& engine, std::string_view name) {
  const ArchiveIndex& index = engine.archives.index;
  if (!index.built) return ScanDisk(engine, name, true);
  const auto found = index.entries.find(ArchiveLower(name));
  if (found != index.entries.end()) {
    const std::uint8_t number = found->second.archiveNumber;
    return MakeHit(IndexedArchiveName(engine.archives.settings, number), index.files[number],
                   found->second);
  }
  if (engine.archives.settings.extraFolder.empty()) return std::nullopt;
  return ScanDisk(engine, name, false);
}

std::optional<std::string> ReadArchiveEntry(Engine& engine, const ArchiveHit& hit) {
  return ReadFileRange(hit.archivePath, std::uint64_t{hit.offset} + engine.archives.settings.Skip(),
                       hit.storedLength);
}

}  // namespace korv
