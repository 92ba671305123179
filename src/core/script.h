// The loaded script, the position of execution and the label table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korv {

// All script files concatenated, each followed by one line end, then one zero byte.
struct ScriptBuffer {
  std::string text;  // text[length] == 0 (std::string keeps the terminator)
  std::int32_t length = 0;
  std::array<std::int32_t, 100> fileEnd{};
  bool fromPlainFiles = false;
  std::string sourceName;  // the scrambled file read, for error locations

  unsigned char At(std::int32_t offset) const {
    return static_cast<unsigned char>(text.c_str()[offset]);
  }
};

struct LabelTable {
  static constexpr int kCapacity = 10000;
  std::vector<std::pair<std::string, std::int32_t>> entries;  // lower-case name, offset
  std::unordered_map<std::string, std::int32_t> offsets;
};

struct Engine;

// The command found at a statement's offset, so a loop does not read and look up the same
// name on every pass. Only built-in commands are kept; defsub and a new script clear it.
struct CachedCommand {
  std::int32_t offset = -1;
  std::int32_t next = 0;  // behind the name and the blanks after it
  void (*run)(Engine&) = nullptr;
};
inline constexpr std::size_t kCommandCacheSize = 4096;

struct Script {
  ScriptBuffer buffer;
  std::int32_t cursor = 0;  // the ScriptCursor
  int termNesting = 0;      // depth of the term readers, bounded so no script overflows the stack
  LabelTable labels;
  std::vector<std::string> userCommands;  // in declaration order, lower case
  std::unordered_set<std::string> userCommandSet;
  std::array<CachedCommand, kCommandCacheSize> commandCache{};

  void ForgetCachedCommands() { commandCache.fill(CachedCommand{}); }
};

}  // namespace korv
