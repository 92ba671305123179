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

// A numeric expression met before at an offset, in postfix form over constants and plain
// variables (others are never kept). Replaying it gives exactly what reading it again would.
struct CompiledExpression {
  static constexpr int kMaxOps = 15;
  struct Op {
    std::uint8_t kind;
    std::int32_t value;  // the constant, or the variable's number
  };
  std::int32_t offset = -1;
  std::int32_t end = 0;  // the cursor behind the expression
  std::uint8_t count = 0;
  Op ops[kMaxOps];
};
inline constexpr std::size_t kExpressionCacheSize = 2048;

struct Script {
  ScriptBuffer buffer;
  std::int32_t cursor = 0;  // the ScriptCursor
  int termNesting = 0;      // depth of the term readers, bounded so no script overflows the stack
  LabelTable labels;
  std::vector<std::string> userCommands;  // in declaration order, lower case
  std::unordered_set<std::string> userCommandSet;
  std::array<CachedCommand, kCommandCacheSize> commandCache{};
  std::array<CompiledExpression, kExpressionCacheSize> expressionCache{};

  // A new script or a new user command changes what an offset means.
  void ForgetCompiledStatements() {
    commandCache.fill(CachedCommand{});
    for (CompiledExpression& expression : expressionCache) expression.offset = -1;
  }
};

}  // namespace korv
