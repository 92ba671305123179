// Extraction of an archived resource into the private temporary folder: from the KPA archives,
// then through the archive plug-ins (and the built-in reader of the second format).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "archive/archive.h"
#include "archive/kpa_index.h"
#include "archive/lzss.h"
#include "archive/simple_archive.h"
#include "core/engine.h"
#include "korv_plugin.h"
#include "platform/files.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_call.h"
#include "script/error.h"
#include "script/messages.h"

namespace korv {

namespace {

namespace fs = std::filesystem;

// Plug-ins fill this record by its byte layout, so a changed field or packing must stop the build
// rather than let position be read from the wrong place.
static_assert(sizeof(KorvFileInfo) == 428 && offsetof(KorvFileInfo, position) == 8);
constexpr unsigned int kIgnoreCase = 0x80;

// The result is a view into the argument, which must outlive it. A name that ends in a separator
// gives an empty view, which StaysInFolder refuses.
std::string_view LastComponent(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// A last component that names a file inside the folder, nothing else.
bool StaysInFolder(std::string_view file) {
  // Separators are already cut off by LastComponent. A zero byte is refused because the system
  // would end the path there and open another name.
  return !file.empty() && file != "." && file != ".." && file.find('\0') == std::string_view::npos;
}

// FromKpa carries on as if its streams were open, so ReportScriptError must leave by some way
// other than returning.
[[noreturn]] void CannotOpen(Engine& engine, const std::string& request) {
  ReportScriptError(engine, Msg::kCaptionError, Format(Msg::kArchiveCannotOpen, request));
}

// Copies up to `length` bytes; a source that ends early just ends the copy.
void CopyBytes(std::istream& in, std::ostream& out, std::uint64_t length) {
  // 70000 bytes go over as 65536 and then 4464. A short read still writes what gcount reports, and
  // the failed stream then ends the loop.
  char buffer[1 << 16];
  while (length > 0 && in) {
    const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(length, sizeof buffer));
    in.read(buffer, chunk);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    out.write(buffer, got);
    length -= static_cast<std::uint64_t>(got);
  }
}

// A hit in the KPA archives is final: trouble from here on stops the script instead of letting the
// plug-ins try, unlike the two functions below.
fs::path FromKpa(Engine& engine, const ArchiveHit& hit, const std::string& request,
                 const fs::path& output) {
  std::ifstream in(hit.archivePath, std::ios::binary);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!in || !out || hit.kind == static_cast<std::uint8_t>(EntryKind::kSpb))
    CannotOpen(engine, request);
  // The index offset leaves out the leading bytes, so they are added here, in 64 bits so that an
  // offset near 4 GB cannot wrap.
  in.seekg(
      static_cast<std::streamoff>(std::uint64_t{hit.offset} + engine.archives.settings.Skip()));
  if (hit.kind == static_cast<std::uint8_t>(EntryKind::kStored)) {
    // A stored entry is copied by its unpacked length; the stored length plays no part.
    CopyBytes(in, out, hit.unpackedLength);
  } else if (hit.kind == static_cast<std::uint8_t>(EntryKind::kLzss)) {
    // The decoder takes its whole input from memory. It also gets the engine's own window, whose
    // carried-over bytes make the result depend on earlier decodes, so a fresh window here could
    // change the output.
    std::ostringstream packed;
    CopyBytes(in, packed, hit.storedLength);
    const std::string input = std::move(packed).str();
    std::string unpacked;
    DecodeLzss({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()},
               engine.archives.lzssWindow, unpacked, std::string::npos);
    out.write(unpacked.data(), static_cast<std::streamsize>(unpacked.size()));
  }
  return output;
}

// Every failure returns nothing, so ExtractResource moves on to the next plug-in. The output file
// takes the lower-cased name, whereas FromPlugin keeps the letter case of the request.
std::optional<fs::path> FromSimpleArchive(Engine& engine, std::string_view archive,
                                          const std::string& request, const fs::path& folder) {
  const std::string lowered = ArchiveLower(request);
  const auto path = engine.platform.files.Find(archive);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  const auto entry = FindInSimpleArchive(in, lowered);
  if (!entry) return std::nullopt;
  const std::string_view file = LastComponent(lowered);
  if (!StaysInFolder(file)) return std::nullopt;
  const fs::path output = folder / std::string(file);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) return std::nullopt;
  // The search may have run into the end of the file, and a stream left in a failed state would
  // neither seek nor copy.
  in.clear();
  in.seekg(static_cast<std::streamoff>(entry->position));
  CopyBytes(in, out, entry->length);
  return output;
}

// Works in two calls: GetFileInfo finds the entry's position, then GetFile unpacks from that
// position. Both report success as 0.
std::optional<fs::path> FromPlugin(Engine& engine, std::string_view archive,
                                   std::string_view library, const std::string& request,
                                   const fs::path& folder, std::string_view file) {
  auto getInfo =
      reinterpret_cast<KorvGetFileInfoEntry>(FindPluginEntry(engine, library, "GetFileInfo"));
  if (getInfo == nullptr) return std::nullopt;
  const auto found = engine.platform.files.Find(archive);
  // An archive that is not found on disk is still passed on under its listed name, leaving the
  // answer to the plug-in.
  const std::string archivePath = found ? found->string() : std::string(archive);
  KorvFileInfo info{};
  if (CallPlugin(engine, [&] {
        return getInfo(archivePath.c_str(), 0, request.c_str(), kIgnoreCase, &info);
      }) != 0)
    return std::nullopt;
  const std::uint32_t position = info.position;
  // Position 0 counts as not found even when the call itself succeeded.
  if (position == 0) return std::nullopt;
  auto getFile = reinterpret_cast<KorvGetFileEntry>(FindPluginEntry(engine, library, "GetFile"));
  if (getFile == nullptr) return std::nullopt;
  const std::string destination = folder.string() + "/";
  if (CallPlugin(engine, [&] {
        return getFile(archivePath.c_str(), static_cast<std::int32_t>(position),
                       destination.c_str(), 0, nullptr, 0);
      }) != 0)
    return std::nullopt;
  // The plug-in was told only the folder, so this path holds only if it wrote the file under the
  // last part of the requested name.
  return folder / std::string(file);
}

}  // namespace

// A name missing from the KPA archives still goes to the plug-ins, which are asked in list order;
// the first output wins.
std::optional<fs::path> ExtractResource(Engine& engine, std::string_view name) {
  const std::string request = ArchiveSlashes(name);
  const std::string_view file = LastComponent(request);
  // Checked before anything is opened, because this part becomes the output file's name.
  if (!StaysInFolder(file)) return std::nullopt;
  const fs::path& folder = engine.platform.files.TempFolder();
  if (engine.archives.settings.enabled) {
    if (const auto hit = FindInArchive(engine, request))
      return FromKpa(engine, *hit, request, folder / std::string(file));
  }
  for (const std::string& plugin : engine.archives.settings.plugins) {
    const std::size_t bar = plugin.find('|');
    if (bar == std::string::npos) continue;
    const std::string_view archive = std::string_view(plugin).substr(0, bar);
    const std::string_view library = std::string_view(plugin).substr(bar + 1);
    std::optional<fs::path> output;
    // The comparison is exact, which works because the list is stored in lower case. A library
    // inside a folder matches too, since only its last part counts.
    if (LastComponent(library) == "vexunarc.dll")
      output = FromSimpleArchive(engine, archive, request, folder);
    else
      output = FromPlugin(engine, archive, library, request, folder, file);
    if (output) return output;
  }
  return std::nullopt;
}

}  // namespace korv
