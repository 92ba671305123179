// The records of the script machinery: the loaded script and the position of execution,
// the label table, the variables, the call stack, traps, hooks and result registers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korv {

struct Engine;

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

// One side of a kept comparison: a constant, a variable's number, or the offset of a
// numeric expression kept in the expression cache.
struct CompiledOperand {
  enum class Kind : std::uint8_t { kConstant, kVariable, kExpression };
  Kind kind = Kind::kConstant;
  std::int32_t value = 0;
};

// "left op right" of an if, and where a false one leaves the cursor (behind its line).
struct CompiledCondition {
  CompiledOperand left, right;
  std::uint8_t comparison = 0;
  std::int32_t skipTo = 0;
};

// What a statement's arguments resolved to, for the commands that have a compiled form.
enum class StatementForm : std::uint8_t { kRead, kGoto, kGosub, kIf };

// What of the last save point's snapshot stays valid across a statement: nothing; the text
// window and the stage; or those and every string and array variable (numbers and the call
// stack are compared with the snapshot's copy).
enum class SnapshotKeep : std::uint8_t { kNothing, kStage, kStageAndStrings };

// The command found at a statement's offset, so a loop does not read and look up the same
// name on every pass, and for some commands their arguments read once. Only built-in
// commands are kept; defsub, an alias and a new script make every entry stale (the key
// carries the generation it was made in).
struct CachedCommand {
  static constexpr int kMaxConditions = 3;
  std::uint64_t key = 0;  // Script::KeyOf(offset)
  std::int32_t next = 0;  // behind the name and the blanks after it
  void (*run)(Engine&) = nullptr;
  StatementForm form = StatementForm::kRead;
  SnapshotKeep keeps = SnapshotKeep::kNothing;
  std::int32_t target = 0;    // goto, gosub: the label's offset; if: where the body starts
  std::int32_t returnTo = 0;  // gosub: behind the label
  std::uint8_t conditionCount = 0;
  bool plainOperands = false;  // if: constants and variables only
  CompiledCondition conditions[kMaxConditions];
  std::string label;         // goto, gosub: as read (lower case)
  std::string logName;       // and as the label log keeps it
  std::size_t logIndex = 0;  // where the label log had it last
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
  std::uint64_t key = 0;  // Script::KeyOf(offset)
  std::int32_t end = 0;   // the cursor behind the expression
  std::uint8_t count = 0;
  Op ops[kMaxOps];
};
inline constexpr std::size_t kExpressionCacheSize = 2048;

// While the debug window is open every variable read is reported, and the kept statements and
// expressions are passed by so that every read really happens.
struct TraceHook {
  bool on = false;
  void (*value)(Engine&, const std::string& text) = nullptr;  // wired in core/engine.cpp
};

struct Script {
  ScriptBuffer buffer;
  std::int32_t cursor = 0;        // the ScriptCursor
  std::int32_t commandStart = 0;  // where the command being run begins
  int termNesting = 0;  // depth of the term readers, bounded so no script overflows the stack
  LabelTable labels;
  std::vector<std::string> userCommands;  // in declaration order, lower case
  std::unordered_set<std::string> userCommandSet;
  std::array<CachedCommand, kCommandCacheSize> commandCache{};
  std::array<CompiledExpression, kExpressionCacheSize> expressionCache{};
  std::uint32_t generation = 1;  // 0 never occurs, so an empty entry's key matches nothing
  TraceHook trace;

  std::uint64_t KeyOf(std::int32_t offset) const {
    return std::uint64_t{generation} << 32 | static_cast<std::uint32_t>(offset);
  }
  // A new script, a new user command or a new alias may change what an offset means.
  void ForgetCompiledStatements() {
    if (++generation != 0) return;
    generation = 1;  // wrapped: old keys could match again
    for (CachedCommand& command : commandCache) command.key = 0;
    for (CompiledExpression& expression : expressionCache) expression.key = 0;
  }
};

inline constexpr int kVariableCount = 4096;

struct ArrayRecord {
  std::vector<std::int32_t> elements;
  std::vector<std::int32_t> limits;  // L1 … Ld; dimension k takes subscripts 0 … Lk
};

// A name table searched in definition order; the first entry with a name wins.
template <typename Value>
struct AliasTable {
  static constexpr int kCapacity = 10000;
  std::vector<std::pair<std::string, Value>> entries;
  std::unordered_map<std::string, std::size_t> firstIndex;
  const Value* Find(const std::string& name) const {
    auto it = firstIndex.find(name);
    return it == firstIndex.end() ? nullptr : &entries[it->second].second;
  }
};

// FileLog / LabelLog: names in upper case with "/" turned into "\".
struct NameLog {
  static constexpr int kCapacity = 10000;
  std::vector<std::string> names;
  std::unordered_set<std::string> present;
  std::string fileName;
};

struct Variables {
  std::array<std::int32_t, kVariableCount> num{};
  // A bit per number the assignment, loop and string commands wrote since the save point's
  // snapshot last looked (MarkNumberWritten); the snapshot writes those again and clears them.
  std::array<std::uint64_t, kVariableCount / 64> numbersWritten{};
  std::uint64_t wordsWritten = 0;  // a bit per word of numbersWritten that is not zero
  std::array<std::string, kVariableCount> str;
  std::array<std::int32_t, kVariableCount> lower;
  std::array<std::int32_t, kVariableCount> upper;
  std::vector<int> bounded;  // numbers whose upper bound is not −1, in ascending order
  std::map<std::int32_t, ArrayRecord> arrays;
  std::vector<std::int32_t> arrayOrder;  // the array numbers as dim declared them (save slots)
  AliasTable<std::int32_t> numAliases;
  AliasTable<std::string> strAliases;
  NameLog fileLog;
  NameLog labelLog;

  Variables() {
    ClearLimits();
    fileLog.fileName = "Korvflog.dat";
    labelLog.fileName = "Korvllog.dat";
  }
  void ClearLimits() {
    lower.fill(-1);
    upper.fill(-1);
    bounded.clear();
  }
};

// 1000 slots shared by return frames (one offset ≥ 0) and loop frames (variable, limit,
// step, −body offset ≤ 0 on top). The slots change only through the members below, which
// note the lowest slot written, so that a save point's copy of the stack is brought up to
// date from there instead of being compared slot by slot.
class CallStack {
 public:
  static constexpr int kCapacity = 1000;

  int Count() const { return count_; }
  std::int32_t Slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
  std::int32_t Top() const { return slots_[static_cast<std::size_t>(count_ - 1)]; }
  const std::int32_t* Slots() const { return slots_.data(); }
  bool Full() const { return count_ >= kCapacity; }
  bool TopIsLoopFrame() const { return count_ > 0 && Top() <= 0; }

  void Push(std::int32_t value) {
    Written(count_);
    slots_[static_cast<std::size_t>(count_++)] = value;
  }
  void Pop(int n = 1) { count_ -= n; }
  void SetTop(std::int32_t value) {
    Written(count_ - 1);
    slots_[static_cast<std::size_t>(count_ - 1)] = value;
  }
  void Assign(const std::int32_t* values, int n) {
    Written(0);
    std::copy(values, values + n, slots_.begin());
    count_ = n;
  }

  // The lowest slot written since the last call (kCapacity: none); starts the count again.
  int TakeWrittenFrom() {
    const int from = writtenFrom_;
    writtenFrom_ = kCapacity;
    return from;
  }

 private:
  void Written(int slot) { writtenFrom_ = slot < writtenFrom_ ? slot : writtenFrom_; }

  std::array<std::int32_t, kCapacity> slots_{};
  int count_ = 0;
  int writtenFrom_ = 0;
};

struct Traps {
  std::string clickLabel;  // empty = no click trap
  int clickState = 0;      // 0 armed, 1 stopped, 2 stopped and fired meanwhile
  bool firesInSkipMode = false;
  bool lrFlag = false;
  bool rFlag = false;
  bool timerActive = false;
  std::string timerLabel;
  std::uint32_t deadline = 0;
  int timerState = 0;
  bool clickValueArmed = false;
  int clickValueVariable = 0;
};

struct Hook {
  bool on = false;
  std::string label;
};

struct Hooks {
  Hook textgosub, pretextgosub, loadgosub, rgosub;
};

struct Results {
  std::int32_t number = 0;
  std::string text;
};

}  // namespace korv
