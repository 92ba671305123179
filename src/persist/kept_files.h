// Where the kept files live and how they are read and written: one answer for both, so that
// a file read from one place is never written over another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "persist/persist_state.h"

namespace korv {

struct Engine;

// Always in the game folder.
inline constexpr char kEnvironmentFile[] = "envdata";

// The name a kept file is read and written under: folderAndName ("folder\name" or "name") when
// its folder stays inside the game folder, else only leaf in the game folder (said once on
// stderr). The first use of a folder removes the stale temporaries of earlier runs from it.
std::string KeptFileName(Engine& engine, std::string_view folderAndName, std::string_view leaf);
// Whether a save folder (as the script or envdata writes it) is kept inside the game folder.
bool SaveFolderAccepted(Engine& engine, const std::string& folder);

// The bytes of a kept file, nothing when it is missing. One that exists but cannot be read is
// warned about (stderr, and the transcript's "warning: ") and never written over.
std::optional<std::string> ReadKeptFile(Engine& engine, const std::string& name);
// After parsing: a file that was cut short or damaged is kept aside as NAME.bad before it is
// replaced; one that cannot be parsed at all is left untouched.
void MarkKeptFile(Engine& engine, const std::string& name, KeptFileCondition condition,
                  std::string_view why);
// Writes a kept file atomically as its condition allows; a failure is warned about once.
void WriteKeptFile(Engine& engine, const std::string& name, std::string_view bytes);

// Once, on stderr and in the transcript.
void WarnKeptFile(Engine& engine, const std::string& text);

}  // namespace korv
