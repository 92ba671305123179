/*
 * Names the KPA archives of a game and reads them from disk, each call opening its own stream and
 * keeping nothing afterwards. An index read takes the six-byte head first, sizes a buffer from it
 * and hands longer and longer prefixes to ParseKpaIndex, which calls the visitor, until the walk
 * finishes or no more bytes can help. Plain byte ranges are read without any look at the index.
 */
#include "archive/archive_files.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "archive/kpa_index.h"
#include "platform/files.h"

namespace korv {

namespace {

// A folder made only of separators comes out empty, so KpaArchiveName then treats it as the game
// folder.
std::string WithoutTrailingSeparator(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
    folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

// Folder "data/" with number 2 gives "data\arc2.kpa"; number 0 carries no digit.
std::string KpaArchiveName(std::string_view folder, int number) {
  std::string file = number == 0 ? "arc.kpa" : "arc" + std::to_string(number) + ".kpa";
  const std::string base = WithoutTrailingSeparator(folder);
  return base.empty() ? file : base + "\\" + file;
}

// With an empty extra folder, number 10 gives the same name as number 0.
std::string IndexedArchiveName(const ArchiveSettings& settings, int number) {
  return number == 10 ? KpaArchiveName(settings.extraFolder, 0)
                      : KpaArchiveName(settings.folder, number);
}

KpaFileRead ReadKpaIndexFile(const std::filesystem::path& path, int skip,
                             const std::function<bool(const KpaEntryView&)>& visit) {
  if (!OpensAsRegularFile(path)) return KpaFileRead::kMissing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return KpaFileRead::kMissing;
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  // With a skip of 3 the file needs 9 bytes; this also keeps the subtraction below from wrapping.
  if (ec || fileSize < static_cast<std::uintmax_t>(skip) + 6) return KpaFileRead::kShort;
  const std::uintmax_t available = fileSize - skip;
  std::uint8_t head[6];
  in.seekg(skip);
  if (!in.read(reinterpret_cast<char*>(head), 6)) return KpaFileRead::kShort;
  const std::uint32_t count = (head[0] << 8) | head[1];
  const std::uint32_t base =
      (std::uint32_t{head[2]} << 24) | (head[3] << 16) | (head[4] << 8) | head[5];
  // The data base normally is the index's exact size; read that much first and all an index
  // of this count could need only when the entries run past it.
  const std::size_t maxSize = MaxKpaIndexSize(count);
  // For 100 entries a base of 0 still asks for 1606 bytes, while a huge base is held to maxSize.
  std::size_t want = std::max<std::size_t>(std::min<std::size_t>(base, maxSize), 6 + count * 16);
  std::vector<std::uint8_t> bytes;
  for (;;) {
    want = static_cast<std::size_t>(std::min<std::uintmax_t>({want, maxSize, available}));
    bytes.resize(want);
    in.clear();
    in.seekg(skip);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(want)))
      return KpaFileRead::kShort;
    const KpaParse result = ParseKpaIndex(bytes, visit);
    if (result == KpaParse::kComplete) return KpaFileRead::kComplete;
    // Damage stays damage in a longer prefix, and at either limit there is none to read. Entries
    // visited up to here have already reached the visitor.
    if (result == KpaParse::kDamaged || want == maxSize || want == available)
      return KpaFileRead::kShort;
    // The walk restarts on the longer prefix; a visitor that keeps state sees it twice, so
    // visitors here only look for names or insert without replacing.
    want *= 2;
  }
}

std::optional<std::string> ReadFileRange(const std::filesystem::path& path, std::uint64_t position,
                                         std::uint64_t length) {
  if (!OpensAsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  // A position exactly at the end passes and gives an empty string, not nothing.
  if (ec || position > fileSize) return std::nullopt;
  length = std::min<std::uint64_t>(length, fileSize - position);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  in.seekg(static_cast<std::streamoff>(position));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
  return bytes;
}

}  // namespace korv
