// LoadSaveSlot: the slot file read, parsed into the staging record and checked against the
// running script before anything changes.
#include <cstdio>
#include <span>
#include <string>

#include "core/engine.h"
#include "platform/files.h"
#include "saves/saves.h"
#include "saves/slot_record.h"
#include "saves/snapshot.h"
#include "script/error.h"

namespace korv {
namespace {

SlotShape ShapeOf(const Engine& engine) {
  SlotShape shape;
  shape.border = std::clamp(engine.startup.globalBorder, 0, kVariableCount);
  for (std::int32_t number : engine.vars.arrayOrder)
    if (const auto it = engine.vars.arrays.find(number); it != engine.vars.arrays.end())
      shape.arraySizes.push_back(it->second.elements.size());
  shape.maxPages = engine.text.settings.lookbackPages;
  return shape;
}

// Walks the stack from its top as the interpreter pops it: a loop frame is four slots with
// the body's offset (negated) on top and a variable number below the limit and step; a
// return frame is one offset. Every offset lies inside the script.
bool CallStackFits(const std::vector<std::int32_t>& slots, std::int32_t length) {
  std::size_t top = slots.size();
  while (top > 0) {
    const std::int32_t v = slots[top - 1];
    if (v > 0 || (v == 0 && top < 4)) {
      if (v > length) return false;
      top -= 1;
      continue;
    }
    if (top < 4 || v < -length) return false;
    const std::int32_t variable = slots[top - 4];
    if (variable < 0 || variable >= kVariableCount) return false;
    top -= 4;
  }
  return true;
}

[[noreturn]] void Damaged(Engine& engine, const std::string& name, const std::string& why) {
  std::fprintf(stderr, "korv: %s: %s\n", name.c_str(), why.c_str());
  ReportScriptError(engine, Msg::kCaptionError, Msg::kSaveDamaged);
}

}  // namespace

bool LoadSaveSlot(Engine& engine, std::int32_t n) {
  if (n < 0) return false;
  const std::string name = SlotFileName(engine, n, "dat");
  const FileRead read = engine.platform.files.Read(name, kSlotFileCap, true);
  if (read.status == ReadStatus::kMissing) return false;
  if (!read.ok()) Damaged(engine, name, "cannot be read (" + read.reason + ")");
  const std::span<const std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size());
  SlotParse parse = ParseSlotFile(bytes, ShapeOf(engine));
  if (!parse.record) {
    const SlotDamage& d = parse.damage;
    Damaged(engine, name,
            "field " + std::to_string(d.field) + " (" + std::string(SlotFieldName(d.field)) +
                ") at byte " + std::to_string(d.offset) + ": " + d.what);
  }
  const SlotRecord& record = *parse.record;
  const auto offset =
      ScriptOffsetOf(engine.script.buffer, ScriptPosition{record.line, record.colons});
  if (!offset) Damaged(engine, name, "the script position is not in this script");
  if (!CallStackFits(record.calls, engine.script.buffer.length))
    Damaged(engine, name, "the call stack does not fit this script");
  ApplyStagedSlot(engine, record, *offset, n);
  return true;
}

}  // namespace korv
