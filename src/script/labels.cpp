/*
 * Maps label names to script offsets and moves the cursor through that map. BuildLabelTable has to
 * run before the first jump, since JumpToLabel and LabelExists look only in the table it fills.
 * Names are lower-cased when stored and when looked up, so "*Start" and "*start" are one label.
 * GosubToLabel saves the cursor on the call stack and then jumps.
 */
#include "script/labels.h"

#include <cstring>

#include "core/engine.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/variables.h"

namespace korv {
namespace {

std::string LowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

void BuildLabelTable(Engine& engine) {
  LabelTable& table = engine.script.labels;
  table.entries.clear();
  table.offsets.clear();
  const ScriptBuffer& buffer = engine.script.buffer;
  std::int32_t& cursor = engine.script.cursor;
  // The scan moves the engine's own cursor because ReadLabel and SkipBlanks read from it, and a
  // fault such as a duplicate label is then located at the spot reached.
  cursor = 0;
  while (buffer.At(cursor) != 0) {
    const unsigned char c = buffer.At(cursor);
    if (c == '\t' || c == '\n' || c == ' ') {
      ++cursor;
    } else if (c == '*') {
      std::string name = LowerCase(ReadLabel(engine));
      if (table.offsets.contains(name))
        ReportScriptError(engine, Msg::kCaptionError, Format(Msg::kDuplicateLabel, name));
      if (static_cast<int>(table.entries.size()) >= LabelTable::kCapacity)
        ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyLabels);
      SkipBlanks(engine);
      // The stored offset is that of text behind the name on the same line, or the start of the
      // next line when nothing follows.
      if (buffer.At(cursor) == '\n') ++cursor;
      table.offsets.emplace(name, cursor);
      table.entries.emplace_back(std::move(name), cursor);
    } else {
      // The rest of the line, up to its line end or the buffer's terminating zero.
      const char* line = buffer.text.c_str() + cursor;
      cursor += static_cast<std::int32_t>(::strchrnul(line, '\n') - line);
    }
  }
  cursor = 0;
}

void JumpToLabel(Engine& engine, std::string_view name) {
  const auto found = engine.script.labels.offsets.find(LowerCase(name));
  if (found == engine.script.labels.offsets.end())
    ReportScriptError(engine, Msg::kCaptionLabelError, Format(Msg::kLabelMissing, name));
  engine.script.cursor = found->second;
  LogAdd(engine.vars.labelLog, name);
}

bool LabelExists(const Engine& engine, std::string_view name) {
  return engine.script.labels.offsets.contains(LowerCase(name));
}

std::string ReadLabel(Engine& engine) {
  const unsigned char c = SkipBlanks(engine);
  if (c == '"' || c == '$') {
    std::string text = EvalString(engine);
    // The star is required but not kept: the text "*end" gives the name "end".
    if (text.empty() || text[0] != '*')
      ReportScriptError(engine, Msg::kCaptionExecutionError, Msg::kLabelNeedsNoStar);
    return text.substr(1);
  }
  if (c == '*') {
    ++engine.script.cursor;
    return ReadName(engine);
  }
  ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kLabelExpected);
}

void PushReturn(Engine& engine, std::int32_t offset, Msg overflowMessage) {
  CallStack& calls = engine.calls;
  if (calls.Full()) ReportScriptError(engine, Msg::kCaptionStackError, overflowMessage);
  calls.Push(offset);
}

void GosubToLabel(Engine& engine, std::string_view label, Msg overflowMessage) {
  // Saved before the jump overwrites the cursor; callers must have read their arguments by now.
  PushReturn(engine, engine.script.cursor, overflowMessage);
  JumpToLabel(engine, label);
}

}  // namespace korv
