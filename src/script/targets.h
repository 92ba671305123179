// Destinations of commands that store into a variable: "%" or "$" followed by the variable's
// number. Any other first byte stops the script with the command's own message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/messages.h"

namespace korv {

struct Engine;

// How the number after the sigil is read: a term (%%1, %name) or, for date, time,
// getversion, getreg and getini, a whole numeric expression.
enum class TargetNumber { kTerm, kExpression };

int ReadNumVarTarget(Engine& engine, Msg caption, std::string_view message,
                     TargetNumber how = TargetNumber::kTerm);
int ReadNumVarTarget(Engine& engine, Msg caption, Msg message,
                     TargetNumber how = TargetNumber::kTerm);
int ReadStrVarTarget(Engine& engine, Msg caption, std::string_view message,
                     TargetNumber how = TargetNumber::kTerm);
int ReadStrVarTarget(Engine& engine, Msg caption, Msg message,
                     TargetNumber how = TargetNumber::kTerm);

// A numeric or string variable (split, csvread); nothing is consumed for other bytes.
struct VariableTarget {
  bool numeric = false;
  int number = 0;
};
std::optional<VariableTarget> ReadVariableTarget(Engine& engine);

// Stores into the variable: a string variable takes the text, a numeric one the runtime's
// decimal conversion of it.
void StoreField(Engine& engine, const VariableTarget& target, std::string_view field);

// The runtime's decimal conversion: leading blanks, an optional sign, digits up to the first
// other byte; 0 when there are none; out of range, the nearest 32-bit value.
std::int32_t DecimalValue(std::string_view text);

}  // namespace korv
