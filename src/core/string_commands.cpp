// Strings: itoa, itoa2, atoi, len, mid, cmp, split.
#include <algorithm>
#include <string>

#include "core/engine.h"
#include "core/general_commands.h"
#include "core/interpreter.h"
#include "script/error.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {

// The target is read before the value because it stands first in the script. A negative number
// keeps its minus sign.
void cmd_itoa(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadItoaTarget);
  ExpectComma(engine);
  engine.vars.str[n] = std::to_string(EvalNumber(engine));
}

void cmd_itoa2(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadItoaTarget);
  ExpectComma(engine);
  // The digits are appended to an empty local, so nothing of the target's old text stays in front
  // of them.
  std::string text;
  AppendFullWidthNumber(text, EvalNumber(engine));
  engine.vars.str[n] = std::move(text);
}

void cmd_atoi(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadAtoiTarget);
  ExpectComma(engine);
  engine.vars.num[n] = DecimalValue(EvalString(engine));
  MarkNumberWritten(engine.vars, n);
}

// Counts bytes, so a double-byte character adds 2.
void cmd_len(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadLenTarget);
  ExpectComma(engine);
  engine.vars.num[n] = static_cast<std::int32_t>(EvalString(engine).size());
  MarkNumberWritten(engine.vars, n);
}

// A byte slice; a negative start, like a start past the end, gives the empty string.
void cmd_mid(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadMidTarget);
  ExpectComma(engine);
  // A copy of its own, so the target may be the same variable as the source.
  const std::string text = EvalString(engine);
  ExpectComma(engine);
  const std::int32_t start = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t count = EvalNumber(engine);
  std::string& out = engine.vars.str[n];
  // The start has to be checked before the slice, since substr throws when it lies past the end.
  if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= text.size()) {
    out.clear();
    return;
  }
  // substr stops at the end of the text: from "abcdef", start 4 and count 5 give "ef".
  out = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

void cmd_cmp(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadCmpTarget);
  ExpectComma(engine);
  const std::string first = EvalString(engine);
  ExpectComma(engine);
  const std::string second = EvalString(engine);
  const int order = first.compare(second);  // unsigned bytes, as memcmp orders them
  // compare promises only a sign, so the result is brought to exactly -1, 0 or 1 for the script.
  engine.vars.num[n] = order < 0 ? -1 : order > 0 ? 1 : 0;
  MarkNumberWritten(engine.vars, n);
}

// The number of targets decides how many fields are stored. Splitting "a,b" at "," into three
// targets gives "a", "b" and an empty field; with one target, "b" is dropped. The text is copied
// first, so a target may be the variable being split.
void cmd_split(Engine& engine) {
  const std::string text = EvalString(engine);
  ExpectComma(engine);
  const std::string separator = EvalString(engine);
  // The separator is compared as one byte, so an empty or double-byte one is refused.
  if (separator.size() != 1) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSplitSeparator);
  std::size_t position = 0;
  bool fieldsLeft = true;
  while (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    const std::optional<VariableTarget> target = ReadVariableTarget(engine);
    if (!target) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadSplitTarget);
    std::size_t end = position;
    if (fieldsLeft) {
      // Double-byte characters are stepped over whole, so their second byte never matches.
      while (end < text.size() && text[end] != separator[0])
        end += IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
      // A lead byte at the very end of the text makes the step of two overshoot by one; this
      // brings the end back.
      end = std::min(end, text.size());
    }
    StoreField(engine, *target, std::string_view(text).substr(position, end - position));
    if (end < text.size()) {
      // Skips the separator itself. After a trailing separator the position equals the text size,
      // and the next target gets an empty field.
      position = end + 1;
    } else {
      position = text.size();
      fieldsLeft = false;
    }
  }
}

}  // namespace korv
