// WriteSaveSlot: the snapshot (and its tail) written whole through the atomic writer, then
// the slot's ".ss" picture; the save after a script error.
#include <filesystem>
#include <string>

#include "core/engine.h"
#include "graphics/bmp_writer.h"
#include "persist/kept_files.h"
#include "platform/files.h"
#include "saves/saves.h"
#include "saves/snapshot.h"

namespace korv {

std::string SlotFileName(Engine& engine, int n, std::string_view extension) {
  std::string leaf = "save" + std::to_string(n) + ".";
  leaf += extension;
  const std::string& folder = engine.persist.settings.saveDir;
  if (folder.empty()) return leaf;
  return KeptFileName(engine, folder + "\\" + leaf, leaf);
}

bool WriteSaveSlot(Engine& engine, std::int32_t n, std::optional<std::string_view> comment) {
  if (n < 0) return false;
  SaveSnapshot& snapshot = engine.saves.snapshot;
  std::int32_t& result = engine.results.number;
  result = 1;
  if (snapshot.position < 0) return false;
  AppendSnapshotTail(engine);
  std::string_view bytes(reinterpret_cast<const char*>(snapshot.bytes.data()), snapshot.length);
  std::string withComment;
  if (comment) {
    withComment.reserve(bytes.size() + comment->size() + 3);
    withComment.append(bytes).append(1, '"').append(*comment).append("\"*");
    bytes = withComment;
  }
  GameFiles& files = engine.platform.files;
  const std::string name = SlotFileName(engine, n, "dat");
  files.MakeFolderFor(name);
  if (engine.saves.cleanedSlots.insert(name).second) {
    // What a save killed halfway left behind.
    const std::filesystem::path target = files.PathForWrite(name);
    GameFiles::RemoveStaleTemporaries(target.parent_path(), {target.filename().native()});
  }
  // Never in place: until the rename the old slot stays whole.
  if (!files.WriteAtomically(name, bytes)) return false;
  result = 0;
  const std::string picture = SlotFileName(engine, n, "ss");
  if (snapshot.hasCopiedScreen) {
    WriteBmpFile(engine, snapshot.copiedScreen, picture);
  } else if (const auto old = files.Find(picture); old && files.Inside(*old)) {
    std::error_code ignored;
    std::filesystem::remove(*old, ignored);
  }
  engine.platform.transcript.Record("saved", std::to_string(n));
  return true;
}

void SaveAfterError(Engine& engine) {
  SaveSlots& saves = engine.saves;
  if (!engine.persist.settings.errorSave || saves.errorSaving || saves.snapshot.position < 0)
    return;
  saves.errorSaving = true;
  try {
    WriteSaveSlot(engine, 999);
  } catch (...) {
    // The error being reported is the one the player sees.
  }
  saves.errorSaving = false;
}

}  // namespace korv
