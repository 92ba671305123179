// Loops and conditions: for, next, break, if, notif.
#include <cstring>

#include "core/core_commands.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"
#include "script/variables.h"

namespace korv {
namespace {

// Runs the script's loops and conditions by moving the script cursor. A `for` pushes four slots on
// the call stack, and `next` and `break` work on the frame they find on top, so the innermost loop
// is the one they act on. `if` and `notif` share RunConditional, which leaves the cursor behind
// the conditions or behind the line. CompileIf stores a purely numeric `if` in its command slot
// and RunCompiledIf replays it to the same outcome, so a change to the condition syntax has to be
// made on both paths.
unsigned char At(const Engine& engine, std::int32_t offset) {
  return engine.script.buffer.At(offset);
}

[[noreturn]] void BadFor(Engine& engine) {
  ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadFor);
}

// The limit itself still runs: with limit 3 and step 1, value 3 goes on and 4 ends the loop. A
// step of 0 meets neither test, so such a loop never ends by its count.
bool LoopFinished(std::int32_t value, std::int32_t limit, std::int32_t step) {
  return (value > limit && step > 0) || (value < limit && step < 0);
}

// Moves behind the first statement that begins with `next`, whatever loop it belongs to.
void SkipToNext(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  for (;;) {
    if (ReadName(engine) == "next") return;
    while (At(engine, cursor) != 0 && At(engine, cursor) != ':' && At(engine, cursor) != '\n')
      ++cursor;
    // At the end of the text the cursor stays on the zero byte, since a step further would leave
    // the buffer.
    if (At(engine, cursor) == 0) return;
    ++cursor;
  }
}

void PopLoopFrame(Engine& engine) { engine.calls.Pop(4); }

// Behind the line end after `from`, or at the terminating zero.
std::int32_t BehindLine(const ScriptBuffer& buffer, std::int32_t from) {
  // For the text "ab\ncd" and `from` 1 the result is 3, the offset of "c".
  const char* text = buffer.text.c_str();
  const char* p = text + from;
  const char* lineEnd = std::strchr(p, '\n');  // stops at a zero byte too
  p = lineEnd != nullptr ? lineEnd + 1 : p + std::strlen(p);
  return static_cast<std::int32_t>(p - text);
}

void SkipLine(Engine& engine) {
  engine.script.cursor = BehindLine(engine.script.buffer, engine.script.cursor);
}

std::int32_t SkipBlanksFrom(const ScriptBuffer& buffer, std::int32_t p) {
  while (buffer.At(p) == ' ' || buffer.At(p) == '\t') ++p;
  return p;
}

// A variable is read afresh at each run, so only its number is compiled in. False means the kept
// expression could not supply a value; `value` is then left unset.
inline bool OperandValue(const Engine& engine, const CompiledOperand& operand,
                         std::int32_t& value) {
  if (operand.kind == CompiledOperand::Kind::kVariable) {
    value = engine.vars.num[operand.value];
    return true;
  }
  if (operand.kind == CompiledOperand::Kind::kConstant) {
    value = operand.value;
    return true;
  }
  std::int32_t kept;  // a copy, so that the value stays in a register on the other paths
  if (!EvalKeptNumber(engine, operand.value, kept)) return false;
  value = kept;
  return true;
}

// kEndsConditions stands for a value followed by "!" instead of a comparison. It has no truth of
// its own, so RunConditional uses the result of the condition before it.
enum class Condition { kFalse, kTrue, kEndsConditions };

enum class Comparison { kEqual, kNotEqual, kAtLeast, kAtMost, kGreater, kLess };

// Only the sign of `order` counts: negative when the left side is smaller, 0 when both are equal,
// positive when it is greater.
inline bool Compare(int order, Comparison comparison) {
  switch (comparison) {
    case Comparison::kEqual: return order == 0;
    case Comparison::kNotEqual: return order != 0;
    case Comparison::kAtLeast: return order >= 0;
    case Comparison::kAtMost: return order <= 0;
    case Comparison::kGreater: return order > 0;
    case Comparison::kLess: return order < 0;
  }
  return false;
}

// The comparison operator at the cursor and its length; length 0 when there is none.
std::pair<Comparison, int> ReadComparison(unsigned char a, unsigned char b) {
  if (a == '=') return {Comparison::kEqual, b == '=' ? 2 : 1};
  if (a == '!' && b == '=') return {Comparison::kNotEqual, 2};
  // Has to come before the plain "<" test, which would take one byte and leave the ">" in front of
  // the right operand.
  if (a == '<' && b == '>') return {Comparison::kNotEqual, 2};
  if (a == '>') return {b == '=' ? Comparison::kAtLeast : Comparison::kGreater, b == '=' ? 2 : 1};
  if (a == '<') return {b == '=' ? Comparison::kAtMost : Comparison::kLess, b == '=' ? 2 : 1};
  return {Comparison::kEqual, 0};
}

// The first byte picks the kind of condition: f or l for a log check, a quote or "$" for strings,
// anything else for numbers. The left side decides for both, so the right operand is read as the
// same kind. The cursor ends behind what was read.
Condition ReadCondition(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  const unsigned char first = SkipBlanks(engine);
  const bool definitionBlock = !engine.startup.gameStarted;
  if (first == 'f' || first == 'l') {
    if (ReadName(engine) != (first == 'f' ? "fchk" : "lchk"))
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCondition);
    if (definitionBlock) ReportScriptError(engine, Msg::kCaptionError, Msg::kFchkInDefineBlock);
    const bool found = first == 'f' ? LogContains(engine.vars.fileLog, EvalString(engine))
                                    : LogContains(engine.vars.labelLog, ReadLabel(engine));
    return found ? Condition::kTrue : Condition::kFalse;
  }
  const bool strings = first == '"' || first == '$';
  std::string leftText;
  std::int32_t leftNumber = 0;
  if (strings)
    leftText = EvalString(engine);
  else
    leftNumber = EvalNumber(engine);
  SkipBlanks(engine);
  const unsigned char a = At(engine, cursor), b = At(engine, cursor + 1);
  const auto [comparison, length] = ReadComparison(a, b);
  if (length == 0) {
    // "!=" was already taken by ReadComparison, so this "!" stands alone. The left operand has
    // been consumed and the cursor stays on the "!".
    if (a == '!') return Condition::kEndsConditions;
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCondition);
  }
  cursor += length;
  int order;
  if (strings) {
    const std::string rightText = EvalString(engine);
    const int c = std::strcmp(leftText.c_str(), rightText.c_str());  // unsigned bytes
    order = c < 0 ? -1 : c > 0;
  } else {
    const std::int32_t rightNumber = EvalNumber(engine);
    order = leftNumber < rightNumber ? -1 : leftNumber > rightNumber;
  }
  return Compare(order, comparison) ? Condition::kTrue : Condition::kFalse;
}

// `if` runs the rest of the line when every condition holds, `notif` when none does.
void RunConditional(Engine& engine, bool wantTrue) {
  std::int32_t& cursor = engine.script.cursor;
  // Matters only when the very first condition is kEndsConditions: `if` then skips the line and
  // `notif` runs it. Later on it equals wantTrue, because any other result has already returned.
  bool previous = false;
  for (;;) {
    const Condition condition = ReadCondition(engine);
    const bool value =
        condition == Condition::kEndsConditions ? previous : condition == Condition::kTrue;
    // The first condition that misses decides; the ones behind it are not evaluated.
    if (value != wantTrue) {
      SkipLine(engine);
      return;
    }
    if (condition == Condition::kEndsConditions) return;
    previous = value;
    if (SkipBlanks(engine) != '&') return;
    // "&" and "&&" mean the same.
    cursor += At(engine, cursor + 1) == '&' ? 2 : 1;
  }
}

}  // namespace

void cmd_for(Engine& engine) {
  CallStack& calls = engine.calls;
  // The frame takes four slots, so the room is checked before the variable is changed.
  if (calls.Count() > CallStack::kCapacity - 4)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kForOverflow);
  std::int32_t& cursor = engine.script.cursor;
  if (SkipBlanks(engine) != '%') BadFor(engine);
  ++cursor;
  const int v = ReadVariableNumber(engine);
  if (SkipBlanks(engine) != '=') BadFor(engine);
  ++cursor;
  // Assigned before the limit is read, so a limit that uses the loop variable sees its new value:
  // from 2 to %v+3 runs up to 5.
  engine.vars.num[v] = EvalNumber(engine);
  MarkNumberWritten(engine.vars, v);
  ApplyLimits(engine.vars);
  if (ReadName(engine) != "to") BadFor(engine);
  const std::int32_t limit = EvalNumber(engine);
  std::int32_t step = 1;
  if (SkipBlanks(engine) == 's') {
    if (ReadName(engine) != "step") BadFor(engine);
    step = EvalNumber(engine);
  }
  // Frame layout, bottom to top: variable, limit, step, negated body offset. `next` reads the
  // slots in this order, and the script reload tells a loop frame from a return frame by the sign
  // of the top slot.
  calls.Push(v);
  calls.Push(limit);
  calls.Push(step);
  calls.Push(-cursor);
  // A loop can run zero times: from 5 to 3 with step 1 is finished at once. The value is read
  // again here because ApplyLimits came after the assignment.
  if (LoopFinished(engine.vars.num[v], limit, step)) {
    PopLoopFrame(engine);
    SkipToNext(engine);
  }
}

void cmd_next(Engine& engine) {
  CallStack& calls = engine.calls;
  if (!calls.TopIsLoopFrame() || calls.Count() < 4)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kNextWithoutFor);
  const std::int32_t* frame = calls.Slots() + (calls.Count() - 4);
  const int v = frame[0];
  // The slot is used as an index into the variables, so its range is checked first.
  if (v < 0 || v >= kVariableCount)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kNextWithoutFor);
  const std::int32_t limit = frame[1], step = frame[2], body = -frame[3];
  std::int32_t& value = engine.vars.num[v];
  // Added as unsigned, so that an overflow wraps around instead of being undefined behaviour.
  // `value` is a reference, so the end test below sees whatever ApplyLimits makes of it.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                    static_cast<std::uint32_t>(step));
  MarkNumberWritten(engine.vars, v);
  if (!engine.vars.bounded.empty()) ApplyLimits(engine.vars);
  // A finished loop leaves the cursor behind `next`, and the script runs on from there. Limit and
  // step come from the frame and are not evaluated again.
  if (LoopFinished(value, limit, step))
    PopLoopFrame(engine);
  else
    engine.script.cursor = body;
}

void cmd_break(Engine& engine) {
  if (!engine.calls.TopIsLoopFrame() || engine.calls.Count() < 4)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kBreakWithoutFor);
  // With a label the jump itself leaves the loop, so no `next` is searched for; the frame still
  // has to go.
  if (SkipBlanks(engine) == '*') {
    PopLoopFrame(engine);
    JumpToLabel(engine, ReadLabel(engine));
    return;
  }
  SkipToNext(engine);
  PopLoopFrame(engine);
}

void cmd_if(Engine& engine) { RunConditional(engine, true); }
void cmd_notif(Engine& engine) { RunConditional(engine, false); }

// Numeric conditions whose expressions are all kept compiled, walked the way
// RunConditional reads them.
void CompileIf(const Engine& engine, CachedCommand& slot) {
  const ScriptBuffer& buffer = engine.script.buffer;
  std::int32_t p = slot.next;
  for (int n = 0; n < CachedCommand::kMaxConditions; ++n) {
    p = SkipBlanksFrom(buffer, p);
    const unsigned char first = buffer.At(p);
    if (first == 'f' || first == 'l' || first == '"' || first == '$') return;
    CompiledCondition& condition = slot.conditions[n];
    std::int32_t end = 0;
    if (!FindKeptNumber(engine.script, p, condition.left, end)) return;
    p = SkipBlanksFrom(buffer, end);
    const auto [comparison, length] = ReadComparison(buffer.At(p), buffer.At(p + 1));
    if (length == 0) return;
    p += length;
    // Looked up directly behind the operator, blanks included, which is the offset where
    // ReadCondition starts to evaluate the right operand.
    if (!FindKeptNumber(engine.script, p, condition.right, end)) return;
    condition.comparison = static_cast<std::uint8_t>(comparison);
    // Where SkipLine would go when this condition fails; kept per condition, as the search starts
    // behind its own right operand.
    condition.skipTo = BehindLine(buffer, end);
    p = SkipBlanksFrom(buffer, end);
    if (buffer.At(p) != '&') {
      slot.target = p;
      slot.conditionCount = static_cast<std::uint8_t>(n + 1);
      // One kept expression among the operands is enough to send the whole `if` through
      // RunCompiledConditions.
      slot.plainOperands = true;
      for (int i = 0; i <= n; ++i)
        for (const CompiledOperand* o : {&slot.conditions[i].left, &slot.conditions[i].right})
          if (o->kind == CompiledOperand::Kind::kExpression) slot.plainOperands = false;
      slot.form = StatementForm::kIf;
      return;
    }
    p += buffer.At(p + 1) == '&' ? 2 : 1;
  }
}

// Conditions with an expression kept in the expression cache: apart, so that the common
// case below makes no call and needs no stack frame.
[[gnu::noinline]] static bool RunCompiledConditions(Engine& engine, const CachedCommand& slot) {
  for (int n = 0; n < slot.conditionCount; ++n) {
    const CompiledCondition& condition = slot.conditions[n];
    std::int32_t left, right;
    if (!OperandValue(engine, condition.left, left) ||
        !OperandValue(engine, condition.right, right))
      return false;
    const int order = left < right ? -1 : left > right;
    if (!Compare(order, static_cast<Comparison>(condition.comparison))) {
      engine.script.cursor = condition.skipTo;
      return true;
    }
  }
  engine.script.cursor = slot.target;
  return true;
}

// With %1 = 7 and %2 = 3, `if %1>=5 & %2<3` passes the first comparison (order 1) and fails the
// second (order 0), so the cursor goes to the second condition's skipTo. True means the cursor has
// been set.
bool RunCompiledIf(Engine& engine, const CachedCommand& slot) {
  if (!slot.plainOperands) return RunCompiledConditions(engine, slot);
  const auto value = [&](const CompiledOperand& o) {
    // Without expressions, an operand that is not a variable is a constant.
    return o.kind == CompiledOperand::Kind::kVariable ? engine.vars.num[o.value] : o.value;
  };
  for (int n = 0; n < slot.conditionCount; ++n) {
    const CompiledCondition& condition = slot.conditions[n];
    const std::int32_t left = value(condition.left), right = value(condition.right);
    const int order = left < right ? -1 : left > right;
    if (!Compare(order, static_cast<Comparison>(condition.comparison))) {
      engine.script.cursor = condition.skipTo;
      return true;
    }
  }
  engine.script.cursor = slot.target;
  return true;
}

}  // namespace korv
