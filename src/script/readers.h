// Argument readers: every command reads its own arguments at the ScriptCursor with these and
// leaves the cursor behind what they consumed. Blanks are spaces and tabs only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/messages.h"
#include "script/script_state.h"

namespace korv {

struct Engine;

inline constexpr int kMaxNameLength = 254;
inline constexpr int kStringBufferSize = 2048;  // EvalString's result holds 2047 bytes

// Skips blanks; returns the byte now at the cursor.
unsigned char SkipBlanks(Engine& engine);
// A byte that is a whole statement doing nothing: a blank, a line end, ":" or "~".
inline bool IsEmptyStatement(unsigned char c) {
  return c == '\t' || c == '\n' || c == ' ' || c == ':' || c == '~';
}
// Skips blanks, requires ",", skips it and the blanks after it.
void ExpectComma(Engine& engine);
// A name token, lower-cased (possibly empty); skips the blanks before and after it.
std::string ReadName(Engine& engine);

std::int32_t ReadNumberTerm(Engine& engine);
std::int32_t EvalNumber(Engine& engine);
// The numeric expression EvalNumber kept compiled at `start`, if it still is: where it ends,
// and the operand that stands for it (a lone constant or variable, else the expression).
bool FindKeptNumber(const Script& script, std::int32_t start, CompiledOperand& operand,
                    std::int32_t& end);
// The value of the expression kept at `start`; false when it is no longer kept or would
// fault (reading it again then reports the fault).
bool EvalKeptNumber(const Engine& engine, std::int32_t start, std::int32_t& value);
std::string ReadStringTerm(Engine& engine);
std::string EvalString(Engine& engine);

// "?" has been consumed: n[e1][e2]… with the subscripts as written (dim's limits).
struct ArrayReference {
  std::int32_t number = 0;
  std::vector<std::int32_t> subscripts;
};
ArrayReference ReadArrayReference(Engine& engine);
// "?" has been consumed: the element the reference names (every dimension given).
std::int32_t& ResolveArrayElement(Engine& engine);
// "?" has been consumed: the elements of the last dimension of the row named by all
// subscripts but the last (movl).
std::span<std::int32_t> ResolveArrayRow(Engine& engine);

// A variable number read after "%" or "$" (a numeric term), checked to lie in 0 … 4095.
int ReadVariableNumber(Engine& engine);
int CheckVariableNumber(Engine& engine, std::int32_t number);

// "#rrggbb" without the "#": red × 65536 + green × 256 + blue.
std::int32_t ParseColour(Engine& engine, std::string_view sixDigits);
// A "#rrggbb" argument at the cursor; another first byte stops with the command's message.
std::int32_t ReadColourArgument(Engine& engine, Msg caption, Msg notColour);

}  // namespace korv
