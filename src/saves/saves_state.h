// The records of the save slots: the snapshot of the last save point, the screenshot
// picture, and what the save path itself keeps between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "script/script_state.h"

namespace korv {

// The first size of the snapshot's buffer; it grows when a snapshot needs more (a thousand
// long sprite tags do not fit).
inline constexpr std::size_t kSnapshotStartCapacity = 130000;

struct SaveSnapshot {
  std::vector<std::uint8_t> bytes;  // its size only grows; `length` bytes are the snapshot
  std::size_t length = 0;
  std::int32_t position = -1;  // the save point's script offset; −1: none taken yet
  bool tailAppended = false;   // the lookback and the script position follow the fields
  // The text window's and the stage's fields come first (`stageEnd` bytes). While only
  // variables, the call stack and the script position change they stay as written: the
  // interpreter clears `stageCurrent` for every other statement, each event pump and a reset.
  std::size_t stageEnd = 0;
  bool stageCurrent = false;
  // Behind it the variables, the call stack and the fields after it (up to `fieldsEnd`).
  // While the stage part is kept and no statement wrote a string or an array
  // (`stringsCurrent`, cleared by dispatch), only the numbers marked written since
  // (Variables::numbersWritten) and a changed call stack are written again; the fields
  // behind the stack move with its depth.
  bool stringsCurrent = false;
  std::vector<std::size_t> numberAt;  // where each numeric variable is in `bytes`
  std::array<std::int32_t, CallStack::kCapacity> calls{};  // the call stack at the save point
  std::size_t callCount = 0;
  std::size_t callsAt = 0, fieldsEnd = 0;
  // The fields behind the stack as last written. While `callsPending` the bytes from
  // `callsAt` on are not yet `calls` and `rest` (the stack changed since they were written;
  // AppendSnapshotTail writes them before the bytes are read).
  std::vector<std::uint8_t> rest;
  bool callsPending = false;
  // The copied screen when the background is "*bgcpy", for the slot's ".ss" picture.
  bool hasCopiedScreen = false;
  Surface copiedScreen;
};

struct SaveSlots {
  SaveSnapshot snapshot;
  Surface screenshot;  // getscreenshot's picture; empty when there is none
  // The pre-text hook holds save points until its line has been shown, so that the
  // routine's statements at the page start are not taken as the save point.
  bool hookHoldsSavePoint = false;
  std::set<std::string> cleanedSlots;  // slot files whose stale temporaries were removed
  bool errorSaving = false;            // a fault while saving after an error does not save again
};

}  // namespace korv
