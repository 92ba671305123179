// Operations on the variables: bounds, and the file and label logs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_state.h"

namespace korv {

// The limits of the array table dim enforces.
inline constexpr int kMaxArrays = 4096;
inline constexpr int kMaxArrayDimensions = 20;
// Far beyond any game; keeps a typing slip in a dim from exhausting memory.
inline constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 24;
inline constexpr std::int64_t kMaxTotalArrayElements = kMaxArrayElements * 4;

static_assert(kVariableCount / 64 <= 64, "wordsWritten has a bit per word");

// For the snapshot of the save point: numeric variable n changed.
inline void MarkNumberWritten(Variables& vars, int n) {
  const unsigned word = static_cast<unsigned>(n) / 64;
  vars.numbersWritten[word] |= std::uint64_t{1} << (n % 64);
  vars.wordsWritten |= std::uint64_t{1} << word;
}

// Clamps every bounded numeric variable to its bounds.
void ApplyLimits(Variables& vars);
void SetLimit(Variables& vars, int number, std::int32_t low, std::int32_t high);

// Log tables: the name normalised (upper case byte by byte, "/" → "\").
std::string NormaliseLogName(std::string_view name);
void LogAdd(NameLog& log, std::string_view name);
bool LogContains(const NameLog& log, std::string_view name);

}  // namespace korv
