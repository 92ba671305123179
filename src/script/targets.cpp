/*
 * Parses the destination of a storing command and converts text on its way into a variable. The
 * numeric and string readers share one path: it checks the sigil, steps over it and reads the
 * variable's number. ReadVariableTarget accepts either sigil and returns a target that StoreField
 * later uses to pick the table to write.
 */
#include "script/targets.h"

#include <algorithm>
#include <cstdint>

#include "core/engine.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {
namespace {

int ReadTarget(Engine& engine, char sigil, Msg caption, std::string_view message,
               TargetNumber how) {
  if (SkipBlanks(engine) != static_cast<unsigned char>(sigil))
    ReportScriptError(engine, caption, message);
  ++engine.script.cursor;
  // The expression's result can be any number, so it goes through CheckVariableNumber before it is
  // used as a variable number.
  if (how == TargetNumber::kExpression) return CheckVariableNumber(engine, EvalNumber(engine));
  const int number = ReadVariableNumber(engine);
  SkipBlanks(engine);
  return number;
}

}  // namespace

int ReadNumVarTarget(Engine& engine, Msg caption, std::string_view message, TargetNumber how) {
  return ReadTarget(engine, '%', caption, message, how);
}
int ReadNumVarTarget(Engine& engine, Msg caption, Msg message, TargetNumber how) {
  return ReadTarget(engine, '%', caption, Text(message), how);
}
int ReadStrVarTarget(Engine& engine, Msg caption, std::string_view message, TargetNumber how) {
  return ReadTarget(engine, '$', caption, message, how);
}
int ReadStrVarTarget(Engine& engine, Msg caption, Msg message, TargetNumber how) {
  return ReadTarget(engine, '$', caption, Text(message), how);
}

std::optional<VariableTarget> ReadVariableTarget(Engine& engine) {
  const unsigned char c = SkipBlanks(engine);
  if (c != '%' && c != '$') return std::nullopt;
  ++engine.script.cursor;
  VariableTarget target{c == '%', ReadVariableNumber(engine)};
  SkipBlanks(engine);
  return target;
}

void StoreField(Engine& engine, const VariableTarget& target, std::string_view field) {
  if (target.numeric)
    engine.vars.num[target.number] = DecimalValue(field);
  else
    engine.vars.str[target.number] = std::string(field);
}

std::int32_t DecimalValue(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Out of range, the runtime's conversion gives the nearest 32-bit value.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  // Clamping at each digit keeps the product inside 64 bits however many digits follow:
  // "4294967296" reaches 429496729, and its last digit clamps it to 2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), limit);
  // The negative limit is one larger, so "-2147483648" survives the cast exactly.
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace korv
