/*
 * Bounds numeric variables and keeps logs of names. SetLimit only records a range; values change
 * when ApplyLimits next walks the bounded list. Adding to a log and looking in it share one
 * normalisation, so spellings that differ in case or slash match.
 */
#include "script/variables.h"

#include <algorithm>

namespace korv {

void ApplyLimits(Variables& vars) {
  for (int i : vars.bounded) {
    std::int32_t& value = vars.num[i];
    const std::int32_t before = value;
    if (value > vars.upper[i]) value = vars.upper[i];
    // The lower bound is applied last and wins when the two cross.
    if (value < vars.lower[i]) value = vars.lower[i];
    if (value != before) MarkNumberWritten(vars, i);
  }
}

void SetLimit(Variables& vars, int number, std::int32_t low, std::int32_t high) {
  if (number < 0 || number >= kVariableCount) return;
  vars.lower[number] = low;
  vars.upper[number] = high;
  // The list stays sorted and free of duplicates, which this binary search needs.
  auto it = std::lower_bound(vars.bounded.begin(), vars.bounded.end(), number);
  const bool listed = it != vars.bounded.end() && *it == number;
  // An upper bound of -1 lifts the limit.
  if (high == -1) {
    if (listed) vars.bounded.erase(it);
  } else if (!listed) {
    vars.bounded.insert(it, number);
  }
}

std::string NormaliseLogName(std::string_view name) {
  std::string normal(name);
  // Byte by byte, so the second byte of a double-byte character is raised too.
  for (char& c : normal) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c == '/') {
      c = '\\';
    }
  }
  return normal;
}

void LogAdd(NameLog& log, std::string_view name) {
  std::string normal = NormaliseLogName(name);
  if (log.present.contains(normal)) return;
  if (log.names.size() >= static_cast<std::size_t>(NameLog::kCapacity)) return;
  // Insert copies the name, so it must precede the move.
  log.present.insert(normal);
  log.names.push_back(std::move(normal));
}

bool LogContains(const NameLog& log, std::string_view name) {
  return log.present.contains(NormaliseLogName(name));
}

}  // namespace korv
