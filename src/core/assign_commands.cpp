// Assignment and arithmetic: mov, mov3 … mov10, movl, add, sub, inc, dec, mul, div, mod,
// rnd, rnd2, sin, cos, tan.
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/engine.h"
#include "core/general_commands.h"
#include "core/random.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

// Keeps the low 32 bits, so arithmetic runs round instead of overflowing: 2147483647 + 1 comes out
// as -2147483648.
std::int32_t Wrap(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// "%n," then the number: the variable to change and the operand.
struct Operation {
  // Index into vars.num, not a value.
  int n;
  std::int32_t variable;  // its value before
  std::int32_t operand;
};

Operation ReadOperation(Engine& engine, Msg wrongTarget) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, wrongTarget);
  ExpectComma(engine);
  const std::int32_t operand = EvalNumber(engine);
  // The old value is fetched after the operand has been evaluated.
  return {n, engine.vars.num[n], operand};
}

// Limits come last because they must act on the value just stored. Array elements and strings do
// not pass through here.
void StoreNumber(Engine& engine, int n, std::int32_t value) {
  engine.vars.num[n] = value;
  MarkNumberWritten(engine.vars, n);
  ApplyLimits(engine.vars);
}

// Fills consecutive variables: mov3 %10,5,6,7 sets 10 to 5, 11 to 6 and 12 to 7. Each value is
// stored before the next is read, so a later expression sees the earlier ones, and an error part
// way leaves those already stored. Limits are applied once, after the last.
void MovN(Engine& engine, int count) {
  const int first =
      ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Format(Msg::kBadMovNTarget, count));
  for (int i = 0; i < count; ++i) {
    ExpectComma(engine);
    const std::int32_t value = EvalNumber(engine);
    // Only the first number came from the target, so each following one is checked in case the run
    // passes the last variable.
    const int n = CheckVariableNumber(engine, first + i);
    engine.vars.num[n] = value;
    MarkNumberWritten(engine.vars, n);
  }
  ApplyLimits(engine.vars);
}

// The angle in degrees times 1000 through the function, rounded half away from zero. The
// constant is π taken as 3.1415927, over 180. Results beyond 32 bits (tan near 90) saturate.
template <typename Function>
void Trigonometry(Engine& engine, Msg wrongTarget, Function function) {
  Operation op = ReadOperation(engine, wrongTarget);
  const double x = op.operand * 0.01745329277777778;
  double value = function(x) * 1000.0;
  // The cast below cuts toward zero, so the half is added with the value's own sign. An angle of
  // 120 gives a cosine of about -500, then -500.5, stored as -500.
  value = value >= 0 ? value + 0.5 : value - 0.5;
  std::int32_t result;
  // NaN fails both range tests and would reach the cast, where the conversion is undefined; the
  // same holds for values out of range, hence the tests before it.
  if (std::isnan(value))
    result = 0;
  else if (value >= 2147483647.0)
    result = std::numeric_limits<std::int32_t>::max();
  else if (value <= -2147483648.0)
    result = std::numeric_limits<std::int32_t>::min();
  else
    result = static_cast<std::int32_t>(value);
  StoreNumber(engine, op.n, result);
}

}  // namespace

void cmd_mov(Engine& engine) {
  Variables& vars = engine.vars;
  std::int32_t& cursor = engine.script.cursor;
  // The first character picks the kind of target, and each case steps over it before reading the
  // number. Only "%" marks the variable and applies limits.
  switch (SkipBlanks(engine)) {
    case '%': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.num[n] = EvalNumber(engine);
      MarkNumberWritten(vars, n);
      ApplyLimits(vars);
      return;
    }
    case '$': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.str[n] = EvalString(engine);
      return;
    }
    case '?': {
      ++cursor;
      // The element is found before the value is read, and the reference is held while the
      // expression is evaluated.
      std::int32_t& element = ResolveArrayElement(engine);
      ExpectComma(engine);
      element = EvalNumber(engine);
      return;
    }
    default: ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadMovTarget);
  }
}

void cmd_mov3(Engine& engine) { MovN(engine, 3); }
void cmd_mov4(Engine& engine) { MovN(engine, 4); }
void cmd_mov5(Engine& engine) { MovN(engine, 5); }
void cmd_mov6(Engine& engine) { MovN(engine, 6); }
void cmd_mov7(Engine& engine) { MovN(engine, 7); }
void cmd_mov8(Engine& engine) { MovN(engine, 8); }
void cmd_mov9(Engine& engine) { MovN(engine, 9); }
void cmd_mov10(Engine& engine) { MovN(engine, 10); }

void cmd_movl(Engine& engine) {
  if (SkipBlanks(engine) != '?') {
    // The message is stored with one stray byte behind it.
    ReportScriptError(engine, Msg::kCaptionError, Text(Msg::kBadMovlTarget) + '\xA1');
  }
  ++engine.script.cursor;
  // The row's length sets how many values must follow, each behind a comma. Elements are stored as
  // they are read, so a list that is too short fails with the earlier ones already changed.
  std::span<std::int32_t> row = ResolveArrayRow(engine);
  for (std::int32_t& element : row) {
    ExpectComma(engine);
    element = EvalNumber(engine);
  }
}

void cmd_add(Engine& engine) {
  Variables& vars = engine.vars;
  std::int32_t& cursor = engine.script.cursor;
  switch (SkipBlanks(engine)) {
    case '%': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      // Added in 64 bits, then wrapped, so a sum past 32 bits is well defined before limits apply.
      vars.num[n] = Wrap(static_cast<std::int64_t>(vars.num[n]) + EvalNumber(engine));
      MarkNumberWritten(vars, n);
      ApplyLimits(vars);
      return;
    }
    case '$': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      // For a string variable, adding means appending to the text it holds.
      vars.str[n] += EvalString(engine);
      return;
    }
    default: ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadAddTarget);
  }
}

void cmd_sub(Engine& engine) {
  Operation op = ReadOperation(engine, Msg::kBadSubTarget);
  StoreNumber(engine, op.n, Wrap(static_cast<std::int64_t>(op.variable) - op.operand));
}

void cmd_inc(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadIncTarget);
  StoreNumber(engine, n, Wrap(static_cast<std::int64_t>(engine.vars.num[n]) + 1));
}

void cmd_dec(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadDecTarget);
  StoreNumber(engine, n, Wrap(static_cast<std::int64_t>(engine.vars.num[n]) - 1));
}

void cmd_mul(Engine& engine) {
  Operation op = ReadOperation(engine, Msg::kBadMulTarget);
  // The 64-bit product holds any two 32-bit factors; 65536 × 65536 is 2^32, whose low 32 bits
  // store 0.
  StoreNumber(engine, op.n, Wrap(static_cast<std::int64_t>(op.variable) * op.operand));
}

void cmd_div(Engine& engine) {
  Operation op = ReadOperation(engine, Msg::kBadDivTarget);
  if (op.operand == 0) ReportScriptError(engine, Msg::kCaptionDivisionByZero, Msg::kDivideByZero);
  // In 64 bits the one quotient that does not fit (the smallest value over −1) wraps.
  StoreNumber(engine, op.n, Wrap(static_cast<std::int64_t>(op.variable) / op.operand));
}

void cmd_mod(Engine& engine) {
  Operation op = ReadOperation(engine, Msg::kBadModTarget);
  if (op.operand == 0) ReportScriptError(engine, Msg::kCaptionDivisionByZero, Msg::kModuloByZero);
  // The remainder takes the sign of the variable: -7 by 3 gives -1. In 64 bits the smallest value
  // by -1 gives 0 instead of overflowing.
  StoreNumber(engine, op.n, Wrap(static_cast<std::int64_t>(op.variable) % op.operand));
}

// An empty range (n ≤ 0) gives 0 rather than dividing by nothing.
void cmd_rnd(Engine& engine) {
  Operation op = ReadOperation(engine, Msg::kBadRndTarget);
  // Drawn even when the range is empty, so the statement uses up one random number whatever its
  // operand.
  const int r = NextRandom(engine);
  StoreNumber(engine, op.n, op.operand > 0 ? r % op.operand : 0);
}

// An empty range (b < a) gives a.
void cmd_rnd2(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadRnd2Target);
  ExpectComma(engine);
  const std::int64_t low = EvalNumber(engine);
  ExpectComma(engine);
  const std::int64_t high = EvalNumber(engine);
  const int r = NextRandom(engine);
  // Both ends are included: from 5 to 8 the span is 4, and a draw of 10 gives 5 + 10 % 4 = 7. The
  // full 32-bit range has a span of 2^32, which is why the bounds are held in 64 bits.
  const std::int64_t span = high - low + 1;
  StoreNumber(engine, n, Wrap(span > 0 ? low + r % span : low));
}

void cmd_sin(Engine& engine) {
  // The lambda picks the double version; std::sin is overloaded, so its bare name could not be
  // deduced as the template argument.
  Trigonometry(engine, Msg::kBadSinTarget, [](double x) { return std::sin(x); });
}
void cmd_cos(Engine& engine) {
  Trigonometry(engine, Msg::kBadCosTarget, [](double x) { return std::cos(x); });
}
void cmd_tan(Engine& engine) {
  Trigonometry(engine, Msg::kBadTanTarget, [](double x) { return std::tan(x); });
}

}  // namespace korv
