// The files that outlive a game: global variables ("gloval.sav"), read flags ("kidoku.dat"),
// the environment ("envdata") and the file and label logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/variables.h"

namespace korv {

struct Engine;

// Writes every kept file: read flags (when kept), global variables (when on), environment,
// file log and label log (when on). A file that cannot be written is skipped.
void SavePersistentData(Engine& engine);

// Reads the global variables (indices at or above the border) from disk; indices below the
// border and those a short or missing file does not hold become 0 and empty.
void LoadGlobalVariables(Engine& engine);
// The stored form of the globals: from the border on, each as 4 bytes little-endian and a
// zero-terminated string; what the bytes do not hold becomes 0 and empty. False when the
// bytes end inside a variable (cut short).
bool ParseGlobalVariables(Variables& vars, int border, std::string_view bytes);
// Allocates the read flags (script length / 8 bytes) and reads the stored ones over them.
void LoadReadFlags(Engine& engine);
// Reads each log that is switched on.
void LoadLogs(Engine& engine);

// The save folder's file of that name ("folder\name"), or the plain name without a folder;
// the game folder's when the save folder is refused.
std::string InSaveFolder(Engine& engine, std::string_view name);

// The log file format: "count\n" then every name scrambled and quoted.
std::string SerialiseLog(const NameLog& log);
enum class LogParse { kWhole, kCutShort, kUnparsable };
LogParse ParseLog(NameLog& log, std::string_view bytes);

}  // namespace korv
