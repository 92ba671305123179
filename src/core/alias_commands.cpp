/*
 * Handles the statements that name constants, declare arrays and limit variables: each reads its
 * arguments at the script cursor in written order, then changes engine.vars. Both alias commands
 * share one routine that keeps a list and its name index in step. The checks count on
 * ReportScriptError not coming back, since no return follows it. An array is stored only after its
 * number, dimensions and size have passed, so a refused declaration leaves the arrays as they
 * were.
 */
#include "core/alias_commands.h"

#include <string>
#include <utility>

#include "core/engine.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/variables.h"

namespace korv {
namespace {

template <typename Value>
void AddAlias(Engine& engine, AliasTable<Value>& table, std::string name, Value value, Msg tooMany,
              Msg duplicate) {
  // Capacity is tested before the name, so with a full table even a duplicate is reported as one
  // alias too many.
  if (table.entries.size() >= static_cast<std::size_t>(AliasTable<Value>::kCapacity)) {
    ReportScriptError(engine, Msg::kCaptionError, tooMany);
  }
  if (table.firstIndex.contains(name)) {
    ReportScriptError(engine, Msg::kCaptionError, Format(duplicate, name));
  }
  // The size before the append is the new entry's position. The index must also come first because
  // the next line moves the name away.
  table.firstIndex.emplace(name, table.entries.size());
  table.entries.emplace_back(std::move(name), std::move(value));
  engine.script.ForgetCompiledStatements();  // a name read before may mean the alias now
}

std::int64_t TotalArrayElements(const Variables& vars) {
  std::int64_t total = 0;
  for (const auto& [number, array] : vars.arrays)
    total += static_cast<std::int64_t>(array.elements.size());
  return total;
}

}  // namespace

void cmd_numalias(Engine& engine) {
  std::string name = ReadName(engine);
  ExpectComma(engine);
  const std::int32_t value = EvalNumber(engine);
  AddAlias(engine, engine.vars.numAliases, std::move(name), value, Msg::kTooManyNumAliases,
           Msg::kDuplicateNumAlias);
}

void cmd_stralias(Engine& engine) {
  std::string name = ReadName(engine);
  ExpectComma(engine);
  std::string text = EvalString(engine);
  AddAlias(engine, engine.vars.strAliases, std::move(name), std::move(text),
           Msg::kTooManyStrAliases, Msg::kDuplicateStrAlias);
}

void cmd_dim(Engine& engine) {
  if (SkipBlanks(engine) != '?') ReportScriptError(engine, Msg::kCaptionError, Msg::kDimNeedsArray);
  // Steps over the "?" so that the reference is read from what follows it.
  ++engine.script.cursor;
  ArrayReference reference = ReadArrayReference(engine);
  auto& arrays = engine.vars.arrays;
  if (arrays.contains(reference.number)) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kArrayDeclaredTwice);
  }
  if (arrays.size() >= static_cast<std::size_t>(kMaxArrays)) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyArrays);
  }
  if (reference.subscripts.size() > static_cast<std::size_t>(kMaxArrayDimensions)) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyDimensions);
  }
  // An array has at least one dimension; "dim ?n" alone declares nothing usable.
  if (reference.subscripts.empty())
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadArraySize);
  // A limit is the highest subscript, not a length, so limits 5 and 3 make 6 × 4 = 24 elements.
  std::int64_t count = 1;
  for (std::int32_t limit : reference.subscripts) {
    if (limit < 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kNegativeSubscript);
    count *= static_cast<std::int64_t>(limit) + 1;  // stays below 2^55: count ≤ 2^24 here
    // Testing after each factor, not once at the end, is what keeps the product within 64 bits.
    if (count > kMaxArrayElements)
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadArraySize);
  }
  if (TotalArrayElements(engine.vars) + count > kMaxTotalArrayElements) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadArraySize);
  }
  ArrayRecord record;
  record.elements.assign(static_cast<std::size_t>(count), 0);
  // The limits are moved out of the reference, so this has to follow the loop that counts from
  // them.
  record.limits = std::move(reference.subscripts);
  arrays.emplace(reference.number, std::move(record));
  engine.vars.arrayOrder.push_back(reference.number);
}

void cmd_intlimit(Engine& engine) {
  const int number = CheckVariableNumber(engine, ReadNumberTerm(engine));
  ExpectComma(engine);
  const std::int32_t low = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t high = EvalNumber(engine);
  SetLimit(engine.vars, number, low, high);
}

}  // namespace korv
