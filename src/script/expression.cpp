// EvalNumber: tokens, then postfix with one pending operator per precedence level, then a
// value stack. The stages stay apart because their errors must come in this order.
#include <cstdint>
#include <type_traits>

#include "core/engine.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

// No game writes an expression anywhere near this; bounded so nothing is allocated.
constexpr int kMaxTokens = 256;
// Postfix may repeat a pending "*" after each operand, so it can outgrow the tokens.
constexpr int kMaxPostfix = kMaxTokens * 2;

enum class TokenKind : std::uint8_t { kNumber, kOpen, kClose, kAdd, kSub, kMul, kDiv, kMod };

// Where a number token's value came from, so a finished expression can be kept compiled.
enum class TermSource : std::uint8_t { kConstant, kVariable, kOther };

struct Token {
  TokenKind kind;
  std::int32_t value;
  TermSource source;      // for a number
  std::int16_t variable;  // for a kVariable term
};
// No default member values: the token arrays live on the stack of every evaluation and
// must not be filled on each call.
static_assert(std::is_trivially_default_constructible_v<Token>);

template <int kCapacity>
struct TokenList {
  Token items[kCapacity];
  int count = 0;

  void Push(Engine& engine, Token token) {
    if (count == kCapacity) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadExpression);
    items[count++] = token;
  }
};

[[noreturn]] void BadExpression(Engine& engine) {
  ReportScriptError(engine, Msg::kCaptionError, Msg::kBadExpression);
}

bool IsBlankOrLineEnd(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

// "mod" in any letter case followed by a blank or line end. Stops at the first mismatch, so
// it never looks past the terminating zero.
bool IsModOperator(const ScriptBuffer& buffer, std::int32_t at) {
  auto lower = [&](int i) { return buffer.At(at + i) | 0x20; };
  return lower(0) == 'm' && lower(1) == 'o' && lower(2) == 'd' &&
         IsBlankOrLineEnd(buffer.At(at + 3));
}

// A literal, an alias or a plain %N can be replayed from the compiled form; anything else
// (indirection, arrays) is read again each time.
Token ClassifyTerm(const ScriptBuffer& buffer, std::int32_t start, std::int32_t end,
                   std::int32_t value) {
  auto isDigit = [&](std::int32_t p) { return buffer.At(p) >= '0' && buffer.At(p) <= '9'; };
  auto onlyBlanksTo = [&](std::int32_t p) {
    while (p < end && (buffer.At(p) == ' ' || buffer.At(p) == '\t')) ++p;
    return p == end;
  };
  std::int32_t p = start;
  while (buffer.At(p) == ' ' || buffer.At(p) == '\t') ++p;
  const unsigned char first = buffer.At(p);
  if (first == '%' && isDigit(p + 1)) {
    std::int32_t number = 0;
    for (++p; isDigit(p) && number < kVariableCount; ++p)
      number = number * 10 + (buffer.At(p) - '0');
    if (number < kVariableCount && onlyBlanksTo(p))
      return {TokenKind::kNumber, value, TermSource::kVariable, static_cast<std::int16_t>(number)};
    return {TokenKind::kNumber, value, TermSource::kOther, 0};
  }
  const bool literalOrAlias = (first >= '0' && first <= '9') || first == '_' ||
                              ((first | 0x20) >= 'a' && (first | 0x20) <= 'z');
  return {TokenKind::kNumber, value, literalOrAlias ? TermSource::kConstant : TermSource::kOther,
          0};
}

void Tokenise(Engine& engine, TokenList<kMaxTokens>& tokens) {
  std::int32_t& cursor = engine.script.cursor;
  bool operand = false;
  int depth = 0;
  for (;;) {
    const unsigned char c = SkipBlanks(engine);
    TokenKind op;
    switch (c) {
      case 0: return;  // the end of the text ends the expression without the depth check
      case '(':
        tokens.Push(engine, {TokenKind::kOpen, 0, TermSource::kOther, 0});
        ++depth;
        ++cursor;
        continue;
      case ')':
        tokens.Push(engine, {TokenKind::kClose, 0, TermSource::kOther, 0});
        --depth;
        ++cursor;
        continue;
      case '*': op = TokenKind::kMul; break;
      case '+': op = TokenKind::kAdd; break;
      case '/': op = TokenKind::kDiv; break;
      case '-':
        ++cursor;
        // A sign is 0 minus the operand, so 2 * -3 is (2 * 0) - 3.
        if (!operand) tokens.Push(engine, {TokenKind::kNumber, 0, TermSource::kConstant, 0});
        tokens.Push(engine, {TokenKind::kSub, 0, TermSource::kOther, 0});
        operand = false;
        continue;
      case 'm':
      case 'M':
        if (IsModOperator(engine.script.buffer, cursor)) {
          if (!operand) BadExpression(engine);
          tokens.Push(engine, {TokenKind::kMod, 0, TermSource::kOther, 0});
          cursor += 4;  // the blank or line end behind it too
          operand = false;
          continue;
        }
        [[fallthrough]];
      default:
        if (operand) {  // the first byte that cannot continue the expression
          if (depth != 0) {
            ReportScriptError(engine, Msg::kCaptionError, Msg::kUnbalancedParentheses);
          }
          return;
        }
        {
          const std::int32_t start = cursor;
          const std::int32_t value = ReadNumberTerm(engine);
          tokens.Push(engine, ClassifyTerm(engine.script.buffer, start, cursor, value));
        }
        operand = true;
        continue;
    }
    if (!operand) BadExpression(engine);
    tokens.Push(engine, {op, 0, TermSource::kOther, 0});
    ++cursor;
    operand = false;
  }
}

// The ")" matching the "(" at open, or end when the text ran out first.
int MatchingClose(const Token* tokens, int open, int end) {
  int depth = 0;
  for (int i = open; i < end; ++i) {
    if (tokens[i].kind == TokenKind::kOpen) ++depth;
    if (tokens[i].kind == TokenKind::kClose && --depth == 0) return i;
  }
  return end;
}

// Tokens [begin, end) in postfix order. The pending "*", "/" or mod is emitted after every
// operand until a "+" or "-" replaces the pending low operator.
void ToPostfix(Engine& engine, const Token* tokens, int begin, int end,
               TokenList<kMaxPostfix>& out) {
  bool hasHigh = false, hasLow = false;
  Token high{}, low{};
  for (int i = begin; i < end; ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::kNumber:
        out.Push(engine, token);
        if (hasHigh) out.Push(engine, high);
        break;
      case TokenKind::kMul:
      case TokenKind::kDiv:
      case TokenKind::kMod:
        high = token;
        hasHigh = true;
        break;
      case TokenKind::kAdd:
      case TokenKind::kSub:
        if (hasLow) out.Push(engine, low);
        hasHigh = false;
        low = token;
        hasLow = true;
        break;
      case TokenKind::kOpen: {
        const int close = MatchingClose(tokens, i, end);
        ToPostfix(engine, tokens, i + 1, close, out);
        if (hasHigh) out.Push(engine, high);
        i = close;
        break;
      }
      case TokenKind::kClose: BadExpression(engine);
    }
  }
  if (hasLow) out.Push(engine, low);
}

// Two's complement wrap-around, done unsigned; INT_MIN / -1 wraps instead of trapping.
std::uint32_t Apply(Engine& engine, TokenKind op, std::uint32_t x, std::uint32_t y) {
  switch (op) {
    case TokenKind::kAdd: return x + y;
    case TokenKind::kSub: return x - y;
    case TokenKind::kMul: return x * y;
    case TokenKind::kDiv:
    case TokenKind::kMod: {
      if (y == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kDivisionByZero);
      if (y == 0xFFFFFFFFu) return op == TokenKind::kDiv ? 0u - x : 0u;
      const auto sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
      return static_cast<std::uint32_t>(op == TokenKind::kDiv ? sx / sy : sx % sy);
    }
    default: BadExpression(engine);
  }
}

std::int32_t Evaluate(Engine& engine, const TokenList<kMaxPostfix>& postfix) {
  std::uint32_t stack[kMaxPostfix];
  int depth = 0;
  for (int i = 0; i < postfix.count; ++i) {
    const Token& token = postfix.items[i];
    if (token.kind == TokenKind::kNumber) {
      stack[depth++] = static_cast<std::uint32_t>(token.value);
      continue;
    }
    if (depth < 2) BadExpression(engine);
    const std::uint32_t y = stack[--depth];
    stack[depth - 1] = Apply(engine, token.kind, stack[depth - 1], y);
  }
  if (depth != 1) BadExpression(engine);
  return static_cast<std::int32_t>(stack[0]);
}

// The postfix form of an expression met before, replayed; false when it would fault, so
// the full reading reports the fault where it lies.
bool RunCompiled(const Engine& engine, const CompiledExpression& compiled, std::int32_t& result) {
  if (compiled.count == 1) {  // a constant (folded) or one variable
    const CompiledExpression::Op& op = compiled.ops[0];
    result = op.kind == static_cast<std::uint8_t>(TokenKind::kNumber) ? op.value
                                                                      : engine.vars.num[op.value];
    return true;
  }
  std::uint32_t stack[CompiledExpression::kMaxOps];
  int depth = 0;
  for (int i = 0; i < compiled.count; ++i) {
    const CompiledExpression::Op& op = compiled.ops[i];
    switch (static_cast<TokenKind>(op.kind)) {
      case TokenKind::kNumber: stack[depth++] = static_cast<std::uint32_t>(op.value); continue;
      case TokenKind::kOpen:  // a variable
        stack[depth++] = static_cast<std::uint32_t>(engine.vars.num[op.value]);
        continue;
      default: break;
    }
    const std::uint32_t y = stack[--depth], x = stack[depth - 1];
    const TokenKind kind = static_cast<TokenKind>(op.kind);
    if ((kind == TokenKind::kDiv || kind == TokenKind::kMod) && y == 0) return false;
    std::uint32_t value;
    switch (kind) {
      case TokenKind::kAdd: value = x + y; break;
      case TokenKind::kSub: value = x - y; break;
      case TokenKind::kMul: value = x * y; break;
      default: {
        const auto sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
        if (y == 0xFFFFFFFFu)
          value = kind == TokenKind::kDiv ? 0u - x : 0u;
        else
          value = static_cast<std::uint32_t>(kind == TokenKind::kDiv ? sx / sy : sx % sy);
      }
    }
    stack[depth - 1] = value;
  }
  result = static_cast<std::int32_t>(stack[0]);
  return true;
}

// Keeps the expression just evaluated to value; one without variables keeps only its value.
void Compile(const Token* postfix, int count, std::int32_t value, std::int32_t end,
             std::uint64_t key, CompiledExpression& slot) {
  bool constant = true;
  for (int i = 0; i < count; ++i) {
    const Token& token = postfix[i];
    if (token.kind != TokenKind::kNumber) continue;
    if (token.source == TermSource::kOther) return;
    if (token.source == TermSource::kVariable) constant = false;
  }
  if (constant) {
    slot.ops[0] = {static_cast<std::uint8_t>(TokenKind::kNumber), value};
    count = 1;
  } else if (count > CompiledExpression::kMaxOps) {
    return;
  }
  for (int i = 0; i < count && !constant; ++i) {
    const Token& token = postfix[i];
    const bool variable = token.kind == TokenKind::kNumber && token.source == TermSource::kVariable;
    slot.ops[i] = {static_cast<std::uint8_t>(variable ? TokenKind::kOpen : token.kind),
                   variable ? token.variable : token.value};
  }
  slot.count = static_cast<std::uint8_t>(count);
  slot.key = key;
  slot.end = end;
}

const CompiledExpression* FindKept(const Script& script, std::int32_t start) {
  const CompiledExpression& slot =
      script.expressionCache[static_cast<std::uint32_t>(start) % kExpressionCacheSize];
  return slot.key == script.KeyOf(start) ? &slot : nullptr;
}

}  // namespace

bool FindKeptNumber(const Script& script, std::int32_t start, CompiledOperand& operand,
                    std::int32_t& end) {
  const CompiledExpression* kept = FindKept(script, start);
  if (kept == nullptr) return false;
  end = kept->end;
  if (kept->count == 1) {
    const bool constant = kept->ops[0].kind == static_cast<std::uint8_t>(TokenKind::kNumber);
    operand = {constant ? CompiledOperand::Kind::kConstant : CompiledOperand::Kind::kVariable,
               kept->ops[0].value};
  } else {
    operand = {CompiledOperand::Kind::kExpression, start};
  }
  return true;
}

bool EvalKeptNumber(const Engine& engine, std::int32_t start, std::int32_t& value) {
  const CompiledExpression* kept = FindKept(engine.script, start);
  return kept != nullptr && RunCompiled(engine, *kept, value);
}

std::int32_t EvalNumber(Engine& engine) {
  Script& script = engine.script;
  const std::int32_t start = script.cursor;
  CompiledExpression& slot =
      script.expressionCache[static_cast<std::uint32_t>(start) % kExpressionCacheSize];
  const std::uint64_t key = script.KeyOf(start);
  if (slot.key == key && !script.trace.on) {
    std::int32_t value;
    if (RunCompiled(engine, slot, value)) {
      script.cursor = slot.end;
      return value;
    }
  }
  TokenList<kMaxTokens> tokens;
  Tokenise(engine, tokens);
  if (tokens.count == 1 && tokens.items[0].kind == TokenKind::kNumber) {
    Compile(tokens.items, 1, tokens.items[0].value, script.cursor, key, slot);
    return tokens.items[0].value;  // the common lone operand
  }
  TokenList<kMaxPostfix> postfix;
  ToPostfix(engine, tokens.items, 0, tokens.count, postfix);
  const std::int32_t value = Evaluate(engine, postfix);
  Compile(postfix.items, postfix.count, value, script.cursor, key, slot);
  return value;
}

}  // namespace korv
