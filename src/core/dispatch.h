// Command dispatch: user commands, then built-in commands, then voice shorthands.
#pragma once

#include <span>
#include <string_view>

#include "core/engine.h"

namespace korv {

// Reads the command name at the cursor and runs the command.
void DispatchAtCursor(Engine& engine, bool definitionBlock);
void DispatchCommand(Engine& engine, std::string_view name, bool definitionBlock);
// The built-in command of that exact name, or nullptr.
Command FindCommand(std::string_view name);

// The command tables of the subsystems, merged once into one hash map.
extern const std::span<const CommandEntry> kCoreCommands;

}  // namespace korv
