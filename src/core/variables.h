// Numeric and string variables, arrays, aliases, limits and the file and label logs.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korv {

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
  std::array<std::string, kVariableCount> str;
  std::array<std::int32_t, kVariableCount> lower;
  std::array<std::int32_t, kVariableCount> upper;
  std::vector<int> bounded;  // numbers whose upper bound is not −1, in ascending order
  std::map<std::int32_t, ArrayRecord> arrays;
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

// Clamps every bounded numeric variable to its bounds.
void ApplyLimits(Variables& vars);
void SetLimit(Variables& vars, int number, std::int32_t low, std::int32_t high);

// Log tables: the name normalised (upper case byte by byte, "/" → "\").
std::string NormaliseLogName(std::string_view name);
void LogAdd(NameLog& log, std::string_view name);
bool LogContains(const NameLog& log, std::string_view name);

}  // namespace korv
