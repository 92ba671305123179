// EvalNumber: tokens, then postfix with one pending operator per precedence level, then a
// value stack. The stages stay apart because their errors must come in this order.
#include <cstdint>

#include "core/engine.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/readers.h"

namespace korv {
namespace {

// No game writes an expression anywhere near this; bounded so nothing is allocated.
constexpr int kMaxTokens = 256;
// Postfix may repeat a pending "*" after each operand, so it can outgrow the tokens.
constexpr int kMaxPostfix = kMaxTokens * 2;

enum class TokenKind : std::uint8_t { kNumber, kOpen, kClose, kAdd, kSub, kMul, kDiv, kMod };

struct Token {
  TokenKind kind;
  std::int32_t value;
};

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

void Tokenise(Engine& engine, TokenList<kMaxTokens>& tokens) {
  std::int32_t& cursor = engine.script.cursor;
  bool operand = false;
  int depth = 0;
  for (;;) {
    const unsigned char c = SkipBlanks(engine);
    TokenKind op;
    switch (c) {
      case 0:
        return;  // the end of the text ends the expression without the depth check
      case '(':
        tokens.Push(engine, {TokenKind::kOpen, 0});
        ++depth;
        ++cursor;
        continue;
      case ')':
        tokens.Push(engine, {TokenKind::kClose, 0});
        --depth;
        ++cursor;
        continue;
      case '*':
        op = TokenKind::kMul;
        break;
      case '+':
        op = TokenKind::kAdd;
        break;
      case '/':
        op = TokenKind::kDiv;
        break;
      case '-':
        ++cursor;
        // A sign is 0 minus the operand, so 2 * -3 is (2 * 0) - 3.
        if (!operand) tokens.Push(engine, {TokenKind::kNumber, 0});
        tokens.Push(engine, {TokenKind::kSub, 0});
        operand = false;
        continue;
      case 'm':
      case 'M':
        if (IsModOperator(engine.script.buffer, cursor)) {
          if (!operand) BadExpression(engine);
          tokens.Push(engine, {TokenKind::kMod, 0});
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
        tokens.Push(engine, {TokenKind::kNumber, ReadNumberTerm(engine)});
        operand = true;
        continue;
    }
    if (!operand) BadExpression(engine);
    tokens.Push(engine, {op, 0});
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
      case TokenKind::kClose:
        BadExpression(engine);
    }
  }
  if (hasLow) out.Push(engine, low);
}

// Two's complement wrap-around, done unsigned; INT_MIN / -1 wraps instead of trapping.
std::uint32_t Apply(Engine& engine, TokenKind op, std::uint32_t x, std::uint32_t y) {
  switch (op) {
    case TokenKind::kAdd:
      return x + y;
    case TokenKind::kSub:
      return x - y;
    case TokenKind::kMul:
      return x * y;
    case TokenKind::kDiv:
    case TokenKind::kMod: {
      if (y == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kDivisionByZero);
      if (y == 0xFFFFFFFFu) return op == TokenKind::kDiv ? 0u - x : 0u;
      const auto sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
      return static_cast<std::uint32_t>(op == TokenKind::kDiv ? sx / sy : sx % sy);
    }
    default:
      BadExpression(engine);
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

}  // namespace

std::int32_t EvalNumber(Engine& engine) {
  TokenList<kMaxTokens> tokens;
  Tokenise(engine, tokens);
  if (tokens.count == 1 && tokens.items[0].kind == TokenKind::kNumber) {
    return tokens.items[0].value;  // the common lone operand
  }
  TokenList<kMaxPostfix> postfix;
  ToPostfix(engine, tokens.items, 0, tokens.count, postfix);
  return Evaluate(engine, postfix);
}

}  // namespace korv
