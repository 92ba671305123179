/*
 * Reads operands from the script at the engine's shared cursor: names, numbers, strings, array
 * elements and colours. The term readers skip blanks before and after what they read, so a caller
 * can test the next byte with Peek. Terms nest: a variable number is itself a term, and a
 * subscript goes through EvalNumber, which comes back to ReadNumberTerm. Bad input ends in
 * ReportScriptError, which throws, so the code behind a check can rely on it.
 */
#include "script/readers.h"

#include <array>
#include <cstdint>

#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/messages.h"
#include "script/variables.h"

namespace korv {
namespace {

constexpr int kMaxDigits = 18;
constexpr int kMaxLiteralLength = kStringBufferSize - 2;  // 2046 bytes
// Terms nest through %%…, ?n[?m[…]] and ((…)) choices; a bound keeps a pathological line
// from exhausting the stack. Real scripts nest a handful of levels.
constexpr int kMaxNesting = 100;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameStart(unsigned char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || IsDigit(c); }
char ToLowerAscii(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Guards the stack against terms nested without end; the depth returns to zero whenever a
// reader returns or a ScriptError unwinds it.
class NestingGuard {
 public:
  explicit NestingGuard(Engine& engine) : depth_(engine.script.termNesting) {
    if (++depth_ > kMaxNesting) {
      // A constructor that throws gets no destructor call, so the count has to be taken back by
      // hand here.
      --depth_;
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadExpression);
    }
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  // Refers to the counter in the engine, so number and string terms nested in each other share one
  // limit.
  int& depth_;
};

unsigned char Peek(const Engine& engine) { return engine.script.buffer.At(engine.script.cursor); }

// Decimal digits at the cursor, converted modulo 2^32 like the C runtime's conversion.
std::int32_t ReadDigits(Engine& engine, bool negative) {
  std::int32_t& cursor = engine.script.cursor;
  // One slot more than allowed, so that the 19th digit can be stored and shown in the message.
  // Leading zeros count as digits too.
  char digits[kMaxDigits + 1];
  int count = 0;
  std::uint32_t value = 0;
  for (unsigned char c = Peek(engine); IsDigit(c); c = Peek(engine)) {
    digits[count++] = static_cast<char>(c);
    if (count > kMaxDigits) {
      ReportScriptError(engine, Msg::kCaptionSyntaxError,
                        Format(Msg::kTooManyDigits, std::string_view(digits, count)));
    }
    // Unsigned, so a large number wraps: 4294967295 comes out as -1 and 4294967297 as 1.
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
    ++cursor;
  }
  SkipBlanks(engine);
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string ReadLiteral(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  const ScriptBuffer& buffer = engine.script.buffer;
  ++cursor;  // the opening quote
  const std::int32_t start = cursor;
  for (unsigned char c = buffer.At(cursor); c != '"'; c = buffer.At(cursor)) {
    // A zero byte is the end of the text; the literal ran off its line either way.
    if (c == '\n' || c == 0) {
      ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kLineEndInString);
    }
    // Reached only when the byte at the cursor is not the closing quote, so a literal of exactly
    // 2046 bytes passes and one of 2047 faults.
    if (cursor - start >= kMaxLiteralLength) {
      ReportScriptError(engine, Msg::kCaptionSyntaxError,
                        Format(Msg::kStringTooLong,
                               std::string_view(buffer.text).substr(start, cursor - start + 1)));
    }
    ++cursor;
  }
  std::string text(buffer.text, start, cursor - start);
  ++cursor;  // the closing quote
  SkipBlanks(engine);
  return text;
}

void CheckStringLength(Engine& engine, const std::string& text) {
  // The limit is 2048, so the longest accepted string has 2047 bytes, one more than a single
  // literal can hold.
  if (text.size() >= static_cast<std::size_t>(kStringBufferSize)) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kStringExpressionTooLong);
  }
}

// Three terms after the opening byte: the name, then the choice for a logged name and the
// one for a name not logged. Both choices are read, so the cursor ends behind the second.
std::string ChooseByLog(Engine& engine, const NameLog& log, const std::string& name) {
  std::string logged = ReadStringTerm(engine);
  std::string notLogged = ReadStringTerm(engine);
  return LogContains(log, name) ? logged : notLogged;
}

// The subscripts of an element access: the first kMaxArrayDimensions values are kept, any
// further ones are read and only counted (no array has that many dimensions).
struct SubscriptList {
  // Not filled at the start: only entries that a subscript was stored in may be read.
  std::array<std::int32_t, kMaxArrayDimensions> values;
  int count = 0;
};

// n[e1][e2]… behind the "?"; each subscript is handed to store(value).
template <typename Store>
std::int32_t ReadSubscripts(Engine& engine, Store&& store) {
  std::int32_t& cursor = engine.script.cursor;
  // The array number is one term, not an expression, so ?%1[2] takes its array number from %1.
  const std::int32_t number = ReadNumberTerm(engine);
  while (SkipBlanks(engine) == '[') {
    ++cursor;
    // A "]" cannot continue an expression, so EvalNumber stops in front of it. The subscript may
    // itself contain an element access, as in ?1[?2[0]].
    const std::int32_t subscript = EvalNumber(engine);
    if (SkipBlanks(engine) != ']') {
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadArrayReference);
    }
    ++cursor;
    store(subscript);
  }
  return number;
}

std::int32_t ReadElementSubscripts(Engine& engine, SubscriptList& list) {
  return ReadSubscripts(engine, [&list](std::int32_t value) {
    if (list.count < kMaxArrayDimensions) list.values[list.count] = value;
    // Counting stops one past the maximum, which is enough to fail the callers' comparison with
    // the array's dimensions.
    if (list.count <= kMaxArrayDimensions) ++list.count;
  });
}

ArrayRecord& FindArray(Engine& engine, std::int32_t number) {
  auto it = engine.vars.arrays.find(number);
  if (it == engine.vars.arrays.end()) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kUndeclaredArray);
  }
  return it->second;
}

// Row-major position of the element whose first `given` subscripts are the list's and whose
// others are 0. The callers have checked the subscript count against the dimensions.
std::size_t ElementOffset(Engine& engine, const ArrayRecord& array, const SubscriptList& list,
                          int given) {
  const int dimensions = static_cast<int>(array.limits.size());
  std::size_t offset = 0;
  for (int k = 0; k < dimensions; ++k) {
    const std::int32_t limit = array.limits[k];
    std::int32_t subscript = 0;
    if (k < given) {
      subscript = list.values[k];
      // Checked before the conversion to an unsigned offset, where a negative subscript would turn
      // into a huge one.
      if (subscript < 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kNegativeSubscript);
      if (subscript > limit) {
        ReportScriptError(engine, Msg::kCaptionError,
                          Format(Msg::kSubscriptOutOfRange, k + 1, limit, subscript));
      }
    }
    // A limit is the highest subscript, so a dimension holds limit + 1 elements. With limits 2 and
    // 3, the subscripts [1][2] give 0 * 3 + 1 = 1 and then 1 * 4 + 2 = 6.
    offset = offset * (static_cast<std::size_t>(limit) + 1) + static_cast<std::size_t>(subscript);
  }
  return offset;
}

// The element named behind the "?", and the array's number.
std::int32_t& ResolveElement(Engine& engine, std::int32_t& number) {
  SubscriptList list;
  number = ReadElementSubscripts(engine, list);
  // Looked up after the subscripts are read, so a fault inside a subscript is reported before an
  // undeclared array.
  ArrayRecord& array = FindArray(engine, number);
  if (list.count != static_cast<int>(array.limits.size())) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kWrongSubscriptCount);
  }
  // The reference points into the array's own storage; use it before anything resizes or removes
  // that array.
  return array.elements[ElementOffset(engine, array, list, list.count)];
}

// Kept out of line: the readers pay only the test of the flag while nothing is traced.
template <typename... Args>
[[gnu::noinline, gnu::cold]] void TraceRead(Engine& engine, Msg form, const Args&... args) {
  if (engine.script.trace.value != nullptr)
    engine.script.trace.value(engine, Format(form, args...));
}

}  // namespace

unsigned char SkipBlanks(Engine& engine) {
  const ScriptBuffer& buffer = engine.script.buffer;
  std::int32_t& cursor = engine.script.cursor;
  unsigned char c = buffer.At(cursor);
  while (IsBlank(c)) c = buffer.At(++cursor);
  return c;
}

// Takes the blanks on both sides of the comma as well, so the next reader starts at its first
// byte.
void ExpectComma(Engine& engine) {
  if (SkipBlanks(engine) != ',') {
    ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kCommaExpected);
  }
  ++engine.script.cursor;
  SkipBlanks(engine);
}

// Gives the name in lower case, or an empty string when the next byte cannot start a name; only
// blanks are skipped then, and the caller decides whether that is a fault.
std::string ReadName(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  const ScriptBuffer& buffer = engine.script.buffer;
  std::string name;
  if (IsNameStart(SkipBlanks(engine))) {
    const std::int32_t first = cursor;
    while (IsNameChar(buffer.At(cursor))) ++cursor;
    if (cursor - first > kMaxNameLength) {
      // The fault's excerpt ends at the cursor, so it is put right behind the part of the name
      // that the message shows.
      cursor = first + kMaxNameLength + 1;
      name.assign(buffer.text, first, kMaxNameLength + 1);
      for (char& c : name) c = ToLowerAscii(static_cast<unsigned char>(c));
      ReportScriptError(engine, Msg::kCaptionCommandError, Format(Msg::kTokenTooLong, name));
    }
    name.assign(buffer.text, first, cursor - first);
    for (char& c : name) c = ToLowerAscii(static_cast<unsigned char>(c));
  }
  SkipBlanks(engine);
  return name;
}

std::int32_t ReadNumberTerm(Engine& engine) {
  NestingGuard guard(engine);
  std::int32_t& cursor = engine.script.cursor;
  const unsigned char c = SkipBlanks(engine);
  if (c == '%') {
    ++cursor;
    // The number behind "%" is again a term: if %5 holds 12, then %%5 reads %12. Being a term and
    // not an expression, it ends before an operator, so %1+2 is the value of %1 plus 2, not %3.
    const int number = ReadVariableNumber(engine);
    SkipBlanks(engine);
    const std::int32_t value = engine.vars.num[number];
    if (engine.script.trace.on) [[unlikely]]
      TraceRead(engine, Msg::kTraceNumber, number, value);
    return value;
  }
  if (c == '?') {
    ++cursor;
    std::int32_t number = 0;
    const std::int32_t value = ResolveElement(engine, number);
    if (engine.script.trace.on) [[unlikely]]
      TraceRead(engine, Msg::kTraceArray, number, value);
    return value;
  }
  if (IsDigit(c)) return ReadDigits(engine, false);
  // EvalNumber handles a "-" itself, so this serves direct reads such as the number behind "%",
  // where -5 then fails the range check. Without a digit right behind the sign the result is 0.
  if (c == '-') {
    ++cursor;
    return ReadDigits(engine, true);
  }
  if (c == '+') return 0;  // left for the caller, which refuses a leading "+"
  const std::string name = ReadName(engine);
  const std::int32_t* value = engine.vars.numAliases.Find(name);
  if (value == nullptr) ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kNumberExpected);
  if (engine.script.trace.on) [[unlikely]]
    TraceRead(engine, Msg::kTraceAlias, name, *value);
  return *value;
}

std::string ReadStringTerm(Engine& engine) {
  NestingGuard guard(engine);
  std::int32_t& cursor = engine.script.cursor;
  switch (SkipBlanks(engine)) {
    case '"': return ReadLiteral(engine);
    case '$': {
      ++cursor;
      const int number = ReadVariableNumber(engine);
      SkipBlanks(engine);
      const std::string& text = engine.vars.str[number];
      // A variable's text is checked on reading too, so a term never hands on a string over the
      // limit from there.
      CheckStringLength(engine, text);
      if (engine.script.trace.on) [[unlikely]]
        TraceRead(engine, Msg::kTraceString, number, text);
      return text;
    }
    case '(': {
      ++cursor;
      // The file name is a single term, so a "+" behind it faults at the test for ")". The label
      // form below goes through ReadLabel and does accept a joined string.
      const std::string fileName = ReadStringTerm(engine);
      if (Peek(engine) != ')')
        ReportScriptError(engine, Msg::kCaptionError, Msg::kBadFileLogChoice);
      ++cursor;
      return ChooseByLog(engine, engine.vars.fileLog, fileName);
    }
    case '[': {
      ++cursor;
      // ReadLabel drops the star, which matches the log: names reach JumpToLabel from ReadLabel
      // without it.
      const std::string label = ReadLabel(engine);
      if (Peek(engine) != ']') {
        ReportScriptError(engine, Msg::kCaptionError, Msg::kBadLabelLogChoice);
      }
      ++cursor;
      return ChooseByLog(engine, engine.vars.labelLog, label);
    }
    default: {
      const std::string name = ReadName(engine);
      const std::string* text = engine.vars.strAliases.Find(name);
      if (text == nullptr) {
        ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kStringExpected);
      }
      return *text;
    }
  }
}

std::string EvalString(Engine& engine) {
  std::string text = ReadStringTerm(engine);
  // The term reader has already skipped the blanks, so a "+" after a space is seen here. The
  // length is tested after each piece, so the text stops growing at the first one that is too
  // much.
  while (Peek(engine) == '+') {
    ++engine.script.cursor;
    text += ReadStringTerm(engine);
    CheckStringLength(engine, text);
  }
  return text;
}

// Keeps all subscripts and looks nothing up, so the array need not be declared and the subscripts
// are not checked against any limits.
ArrayReference ReadArrayReference(Engine& engine) {
  ArrayReference reference;
  reference.number = ReadSubscripts(
      engine, [&reference](std::int32_t value) { reference.subscripts.push_back(value); });
  return reference;
}

std::int32_t& ResolveArrayElement(Engine& engine) {
  std::int32_t number = 0;
  return ResolveElement(engine, number);
}

std::span<std::int32_t> ResolveArrayRow(Engine& engine) {
  SubscriptList list;
  const std::int32_t number = ReadElementSubscripts(engine, list);
  ArrayRecord& array = FindArray(engine, number);
  // A row is named by leaving out the last subscript; for an array of one dimension that means
  // none at all, and the row is the whole array.
  if (list.count + 1 != static_cast<int>(array.limits.size())) {
    ReportScriptError(engine, Msg::kCaptionError, Msg::kWrongSubscriptCount);
  }
  // The missing last subscript counts as 0, which gives the row's first element. With limits 2 and
  // 3, the row [1] starts at 1 * 4 + 0 = 4 and has 4 elements, 4 to 7.
  const std::size_t start = ElementOffset(engine, array, list, list.count);
  const std::size_t length = static_cast<std::size_t>(array.limits.back()) + 1;
  return std::span<std::int32_t>(array.elements).subspan(start, length);
}

int ReadVariableNumber(Engine& engine) {
  return CheckVariableNumber(engine, ReadNumberTerm(engine));
}

// The number returned is used directly as an index into the number and string variables, so this
// range test must come before either is touched.
int CheckVariableNumber(Engine& engine, std::int32_t number) {
  if (number < 0 || number >= kVariableCount) {
    ReportScriptError(engine, Msg::kCaptionError, Format(Msg::kVariableNumberOutOfRange, number));
  }
  return number;
}

std::int32_t ReadColourArgument(Engine& engine, Msg caption, Msg notColour) {
  if (SkipBlanks(engine) != '#') ReportScriptError(engine, caption, notColour);
  std::int32_t& cursor = engine.script.cursor;
  ++cursor;
  const std::string_view rest = std::string_view(engine.script.buffer.text).substr(cursor);
  // Must come before the cursor moves on: it faults on fewer than six hex digits, so the step of 6
  // cannot pass the end of the text. A seventh digit is left for the caller.
  const std::int32_t colour = ParseColour(engine, rest.substr(0, 6));
  cursor += 6;
  SkipBlanks(engine);
  return colour;
}

std::int32_t ParseColour(Engine& engine, std::string_view sixDigits) {
  std::uint32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    const unsigned char c =
        i < static_cast<int>(sixDigits.size()) ? static_cast<unsigned char>(sixDigits[i]) : 0;
    std::uint32_t digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadColour);
    }
    // The first digit is the most significant: "FF8000" gives 0xFF8000, or 16744448. Six digits
    // fill 24 bits, so the result is never negative.
    value = value * 16u + digit;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace korv
