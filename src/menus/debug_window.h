// The author's debug window: the statement being run and every variable it reads, step
// execution, and the same lines in debuglog.txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

struct Engine;

// Opens it under the game window; nothing when it is open already or there is none.
void OpenDebugWindow(Engine& engine);
// Before every command while it is open: the command's file, line and name, then its line
// of script; these replace what the window shows.
void TraceStatement(Engine& engine, std::int32_t commandStart, std::string_view name);
// On every variable read while it is open: one line under the statement.
void TraceValue(Engine& engine, const std::string& text);
// After every command while it is open: with the step box ticked, waits for the player.
void StepAfterCommand(Engine& engine);

// The commands createdebugwindow and debuglog (listed in the menus' table).
void cmd_createdebugwindow(Engine& engine);
void cmd_debuglog(Engine& engine);

}  // namespace korv
