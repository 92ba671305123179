// The snapshot: the game's state at the last save point, serialised as the first fields of
// a slot file, ready for the next save.
#pragma once

#include <cstdint>
#include <optional>

namespace korv {

struct Engine;
struct ScriptBuffer;

// At a save point: the state (fields 1 … 84) into the snapshot buffer, the cursor as the save
// point. No allocation once the buffer has grown to the game's size.
void TakeSnapshot(Engine& engine);

// Before the first save after a snapshot: the lookback pages and the save point's line and
// colon count appended (fields 85 … 88).
void AppendSnapshotTail(Engine& engine);

// A script offset as a line (line feeds before it) and the colons from the start of its
// line up to and including it, so that edits inside earlier lines do not move it.
struct ScriptPosition {
  std::int32_t line = 0, colons = 0;
};
ScriptPosition ScriptPositionOf(const ScriptBuffer& buffer, std::int32_t offset);
// Back to an offset: after `line` line feeds and then `colons` colons of that line;
// nothing when the script ends first or the line has fewer colons.
std::optional<std::int32_t> ScriptOffsetOf(const ScriptBuffer& buffer, ScriptPosition position);

}  // namespace korv
