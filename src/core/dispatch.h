// Command dispatch: user commands, then built-in commands, then voice shorthands.
#pragma once

#include <span>
#include <string_view>

#include "core/engine.h"

namespace korv {

// Reads the command name at the cursor and runs the command: a user command, else the
// built-in one, else a voice shorthand.
void DispatchAtCursor(Engine& engine);
// Runs the built-in command cached at the cursor, if there is one (an entry exists only where
// a command name begins); false when the name must be read.
bool RunCachedAtCursor(Engine& engine);
// The cached entry at `offset` when its command changes nothing but variables, the call
// stack and the script position (the commands a save point's kept snapshot survives), else
// nullptr; and running one with the cursor at its offset.
inline CachedCommand* KeptCommandAt(Engine& engine, std::int32_t offset) {
  Script& script = engine.script;
  CachedCommand& slot = script.commandCache[static_cast<std::uint32_t>(offset) % kCommandCacheSize];
  if (slot.key != script.KeyOf(offset) || slot.keeps == SnapshotKeep::kNothing) return nullptr;
  return &slot;
}
void RunKeptCommand(Engine& engine, CachedCommand& slot);
// The built-in command of that exact name, or nullptr.
Command FindCommand(std::string_view name);

// The command tables of the subsystems, merged once into one hash map.
extern const std::span<const CommandEntry> kCoreCommands;

}  // namespace korv
