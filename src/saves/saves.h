// The save slots: writing the snapshot as "saveN.dat", loading one back, the slot screen,
// and the save after a script error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

struct Engine;
struct SlotRecord;

// The name of slot n's file with the extension ("dat" or "ss") in the save folder.
std::string SlotFileName(Engine& engine, int n, std::string_view extension);

// Writes the snapshot as slot n (with `savegame2`'s comment when given), then its ".ss"
// picture or, without a copied screen, removes an old one. The result value is 0 when the
// slot was written, 1 when not; negative slots do nothing. Headless: "saved: N".
bool WriteSaveSlot(Engine& engine, std::int32_t n,
                   std::optional<std::string_view> comment = std::nullopt);

// Loads slot n: nothing (false) when the file is missing or n is negative; a file that does
// not parse or does not fit the script stops with "存档损坏。" and changes nothing.
// Sets the load flag that ends the waits. Headless: "loaded: N".
bool LoadSaveSlot(Engine& engine, std::int32_t n);

// The staged record applied to the game: sound stopped, the stage cleared and rebuilt, the
// pictures loaded, the sounds started again, a new snapshot, then the loadgosub routine.
void ApplyStagedSlot(Engine& engine, const SlotRecord& record, std::int32_t offset, int slot);

// After a script error, with errorsave: the last snapshot as slot 999 (nothing before the
// first snapshot, and nothing when the save itself fails).
void SaveAfterError(Engine& engine);

// The slot screen in the picture: the slot index 0 … N − 1 and its caption, or −1 when
// cancelled (also by a reset or the end of the run).
struct SlotChoice {
  int index = -1;
  std::string caption;  // the slot name and number
};
SlotChoice ShowSlotMenu(Engine& engine, bool saving);

}  // namespace korv
