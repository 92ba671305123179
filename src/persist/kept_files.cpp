/*
 * Keeps the files that last between runs from being overwritten when they could not be read or
 * parsed. KeptFileName settles the path, ReadKeptFile loads the bytes, MarkKeptFile records in
 * engine.persist.keptFiles what reading or parsing found, and WriteKeptFile obeys that record.
 * These steps must share one name string, since it is the key of the map; a name without a record
 * is written as usual.
 */
#include "persist/kept_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/engine.h"
#include "platform/files.h"

namespace korv {
namespace {

// Everything a kept file may be; more is not ours.
constexpr std::uintmax_t kKeptFileCap = kDefaultReadCap;

void RemoveStaleTemporariesOnce(Engine& engine, const std::string& name) {
  GameFiles& files = engine.platform.files;
  const std::filesystem::path folder = files.PathForWrite(name).parent_path();
  // insert reports false for a folder already in the set, so each folder is swept once. The key is
  // the resolved path, so two spellings that resolve alike count as one.
  if (!engine.persist.cleanedFolders.insert(folder.native()).second) return;
  GameFiles::RemoveStaleTemporaries(
      folder, {"gloval.sav", "kidoku.dat", "envdata", "Korvflog.dat", "Korvllog.dat"});
}

}  // namespace

void WarnKeptFile(Engine& engine, const std::string& text) {
  if (!engine.persist.warned.insert(text).second) return;
  std::fprintf(stderr, "korv: %s\n", text.c_str());
  engine.platform.transcript.Record("warning", text);
}

std::string KeptFileName(Engine& engine, std::string_view folderAndName, std::string_view leaf) {
  std::string name(folderAndName);
  if (name != leaf && !engine.platform.files.FolderInside(name)) {
    WarnKeptFile(engine, "the save folder of " + name +
                             " is outside the game folder; the game folder is used instead");
    name = leaf;
  }
  RemoveStaleTemporariesOnce(engine, name);
  return name;
}

bool SaveFolderAccepted(Engine& engine, const std::string& folder) {
  // FolderInside judges the parent of the name it gets, so a leaf is added: for "save" it checks
  // the folder of "save\gloval.sav".
  return folder.empty() || engine.platform.files.FolderInside(folder + "\\gloval.sav");
}

std::optional<std::string> ReadKeptFile(Engine& engine, const std::string& name) {
  FileRead read = engine.platform.files.Read(name, kKeptFileCap, true);
  // No mark is set for a missing file, so a later write may create it; the caller gets the same
  // empty result for an unreadable one.
  if (read.status == ReadStatus::kMissing) return std::nullopt;
  if (!read.ok()) {
    MarkKeptFile(engine, name, KeptFileCondition::kUntouched,
                 "cannot be read (" + read.reason + ")");
    return std::nullopt;
  }
  return std::move(read.bytes);
}

void MarkKeptFile(Engine& engine, const std::string& name, KeptFileCondition condition,
                  std::string_view why) {
  // operator[] adds a missing record as kSound, the zero value of the enum.
  KeptFileCondition& held = engine.persist.keptFiles[name];
  // A file found untouchable stays so for the whole run.
  if (held == KeptFileCondition::kUntouched) return;
  held = condition;
  switch (condition) {
    case KeptFileCondition::kSound: break;
    case KeptFileCondition::kUntouched:
      WarnKeptFile(engine, name + " " + std::string(why) +
                               "; defaults are used and the file is left as it is");
      break;
    case KeptFileCondition::kMoveAside:
      WarnKeptFile(engine, name + " " + std::string(why) + "; it is kept as " + name +
                               ".bad before it is written anew");
      break;
  }
}

void WriteKeptFile(Engine& engine, const std::string& name, std::string_view bytes) {
  GameFiles& files = engine.platform.files;
  auto held = engine.persist.keptFiles.find(name);
  if (held != engine.persist.keptFiles.end()) {
    if (held->second == KeptFileCondition::kUntouched) return;
    if (held->second == KeptFileCondition::kMoveAside) {
      // Copied rather than renamed, so that a link stays a link and the old file stays when
      // the new one cannot be written.
      FileRead old = files.Read(name, kKeptFileCap, true);
      // A file that has vanished leaves nothing to copy and goes straight on to the write.
      if (old.status != ReadStatus::kMissing &&
          (!old.ok() || !files.WriteAtomically(name + ".bad", old.bytes))) {
        const int error = errno;
        WarnKeptFile(engine, "cannot keep " + name + " aside (" +
                                 (old.ok() ? std::strerror(error) : old.reason) +
                                 "); it is left as it is");
        held->second = KeptFileCondition::kUntouched;
        return;
      }
      // Sound once copied, so that the next write does not replace the .bad copy with the newly
      // written contents.
      held->second = KeptFileCondition::kSound;
    }
  }
  files.MakeFolderFor(name);
  if (!files.WriteAtomically(name, bytes)) {
    const int error = errno;
    WarnKeptFile(engine, "cannot write " + name + " (" + std::strerror(error) +
                             "); the old file stays as it was");
  }
}

}  // namespace korv
