// The index of the KPA archives and the lookup of a name in it or, before it exists, on disk.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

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

// The table holds up to half as many names as slots.
void GrowSlots(ArchiveIndex& index);

std::uint64_t NameHash(std::string_view lowered) { return std::hash<std::string_view>{}(lowered); }

const std::uint8_t* RecordAt(const ArchiveIndex& index, std::uint64_t slot) {
  return reinterpret_cast<const std::uint8_t*>(index.records.data()) + (slot & 0xFFFFFFFF) - 1;
}

// The record of a lower-cased name, or nothing.
const std::uint8_t* FindRecord(const ArchiveIndex& index, std::string_view lowered) {
  if (index.slots.empty()) return nullptr;
  const std::uint64_t hash = NameHash(lowered);
  const std::uint64_t tag = hash >> 32 << 32;
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = index.slots[slot];
    if (held == 0) return nullptr;
    if ((held & ~0xFFFFFFFFull) != tag) continue;
    const std::uint8_t* record = RecordAt(index, held);
    const std::uint8_t length = record[sizeof(ArchiveEntry)];
    if (length == lowered.size() &&
        std::memcmp(record + sizeof(ArchiveEntry) + 1, lowered.data(), length) == 0)
      return record;
  }
}

// Adds a name that is not in the table yet.
void AddRecord(ArchiveIndex& index, std::string_view lowered, const ArchiveEntry& entry) {
  if ((index.count + 1) * 2 > index.slots.size()) GrowSlots(index);
  constexpr std::size_t kLine = sizeof(ArchiveIndex::Line);
  const std::size_t size = sizeof(ArchiveEntry) + 1 + lowered.size();
  std::size_t offset = index.recordBytes;
  if (offset % kLine != 0 && offset % kLine + size > kLine) offset += kLine - offset % kLine;
  index.recordBytes = offset + size;
  index.records.resize((index.recordBytes + kLine - 1) / kLine);
  std::uint8_t* record = reinterpret_cast<std::uint8_t*>(index.records.data()) + offset;
  std::memcpy(record, &entry, sizeof(ArchiveEntry));
  record[sizeof(ArchiveEntry)] = static_cast<std::uint8_t>(lowered.size());
  std::memcpy(record + sizeof(ArchiveEntry) + 1, lowered.data(), lowered.size());
  const std::uint64_t hash = NameHash(lowered);
  const std::size_t mask = index.slots.size() - 1;
  std::size_t slot = hash & mask;
  while (index.slots[slot] != 0) slot = (slot + 1) & mask;
  index.slots[slot] = (hash >> 32 << 32) | (offset + 1);
  ++index.count;
}

void GrowSlots(ArchiveIndex& index) {
  std::vector<std::uint64_t> old = std::move(index.slots);
  index.slots.assign(std::max<std::size_t>(64, old.size() * 2), 0);
  const std::size_t mask = index.slots.size() - 1;
  for (const std::uint64_t held : old) {
    if (held == 0) continue;
    const std::uint8_t* record = RecordAt(index, held);
    const std::string_view name(reinterpret_cast<const char*>(record + sizeof(ArchiveEntry) + 1),
                                record[sizeof(ArchiveEntry)]);
    std::size_t slot = NameHash(name) & mask;
    while (index.slots[slot] != 0) slot = (slot + 1) & mask;
    index.slots[slot] = held;
  }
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
      const std::string lowered = ArchiveLower(e.name);
      if (FindRecord(index, lowered) == nullptr)
        AddRecord(index, lowered,
                  ArchiveEntry{static_cast<std::uint8_t>(number), e.kind, e.offset, e.storedLength,
                               e.unpackedLength});
      return true;
    });
    if (read != KpaFileRead::kComplete) return;
  }
}

std::optional<ArchiveHit> FindInArchive(Engine& engine, std::string_view name) {
  const ArchiveIndex& index = engine.archives.index;
  if (!index.built) return ScanDisk(engine, name, true);
  if (const std::uint8_t* record = FindRecord(index, ArchiveLower(name))) {
    ArchiveEntry entry;
    std::memcpy(&entry, record, sizeof(ArchiveEntry));
    return MakeHit(IndexedArchiveName(engine.archives.settings, entry.archiveNumber),
                   index.files[entry.archiveNumber], entry);
  }
  if (engine.archives.settings.extraFolder.empty()) return std::nullopt;
  return ScanDisk(engine, name, false);
}

std::optional<std::string> ReadArchiveEntry(Engine& engine, const ArchiveHit& hit) {
  return ReadFileRange(hit.archivePath, std::uint64_t{hit.offset} + engine.archives.settings.Skip(),
                       hit.storedLength);
}

}  // namespace korv
