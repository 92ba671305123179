// User commands, hook labels and result registers: defsub, getparam, getret, labelexist,
// textgosub, pretextgosub, loadgosub, rgosub, texec.
#include "core/core_commands.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"
#include "script/variables.h"
#include "text/message_window.h"
#include "text/page_log.h"

namespace korv {
namespace {

unsigned char At(const Engine& engine, std::int32_t offset) {
  return engine.script.buffer.At(offset);
}

// Runs a reader at the caller's argument position p instead of the cursor.
template <typename Reader>
auto ReadAt(Engine& engine, std::int32_t& p, Reader reader) {
  // The readers work only at script.cursor, so the cursor is lent to the caller's position for one
  // read and its own place is kept here.
  const std::int32_t own = engine.script.cursor;
  engine.script.cursor = p;
  struct Restore {
    Engine& engine;
    std::int32_t& p;
    std::int32_t own;
    // Runs after the result is built, and also when the reader throws: p moves past what was read
    // and the cursor returns to its own place.
    ~Restore() {
      p = engine.script.cursor;
      engine.script.cursor = own;
    }
  } restore{engine, p, own};
  return reader();
}

// The flag goes on only after the label was read. RunPass replaces all hooks at the start of a
// pass, so the script has to set them again.
void SetHook(Engine& engine, Hook& hook) {
  hook.label = ReadLabel(engine);
  hook.on = true;
}

}  // namespace

void cmd_defsub(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  if (SkipBlanks(engine) == '_') {
    ++cursor;
    ReportScriptError(engine, Msg::kCaptionError, Msg::kDefsubUnderscore);
  }
  std::string name = ReadName(engine);
  // The name goes into the set first, because the last line moves it into the list.
  engine.script.userCommandSet.insert(name);
  // Statements compiled so far did not know the new command, so they are dropped.
  engine.script.ForgetCompiledStatements();
  engine.script.userCommands.push_back(std::move(name));
}

// Walks two lists in step: the cursor goes through the targets of getparam, while p goes through
// the arguments written after the caller's command. For a call with 5,$2, the targets %1,$3 put 5
// into %1 and the text of $2 into $3.
void cmd_getparam(Engine& engine) {
  CallStack& calls = engine.calls;
  // A loop frame, or an empty stack, has no caller whose arguments could be read.
  if (calls.Count() == 0 || calls.TopIsLoopFrame())
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadGetparam);
  std::int32_t p = calls.Top();
  std::int32_t& cursor = engine.script.cursor;
  Variables& vars = engine.vars;
  for (;;) {
    const unsigned char kind = SkipBlanks(engine);
    if (kind == '$' || kind == '%') {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      if (kind == '%') {
        vars.num[n] = ReadAt(engine, p, [&] { return EvalNumber(engine); });
      } else {
        vars.str[n] = ReadAt(engine, p, [&] {
          // A label argument is stored as text with its star put back in front.
          if (SkipBlanks(engine) == '*') return "*" + ReadLabel(engine);
          return EvalString(engine);
        });
      }
    } else if (kind == 'i' || kind == 's') {
      ++cursor;
      if (At(engine, cursor) != '%')
        ReportScriptError(engine, Msg::kCaptionError, Msg::kBadGetparam);
      ++cursor;
      const int n = ReadVariableNumber(engine);
      const char wanted = kind == 'i' ? '%' : '$';
      vars.num[n] = ReadAt(engine, p, [&] {
        if (SkipBlanks(engine) != wanted)
          ReportScriptError(engine, Msg::kCaptionError,
                            kind == 'i' ? Msg::kNumVarExpected : Msg::kStrVarExpected);
        ++engine.script.cursor;
        return ReadVariableNumber(engine);
      });
    } else {
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadGetparam);
    }
    if (SkipBlanks(engine) != ',') break;
    ExpectComma(engine);
    // The caller's list must have a comma wherever the target list has one, or the two would fall
    // out of step.
    ReadAt(engine, p, [&] { ExpectComma(engine); });
  }
  // The return position moves behind the arguments just read, so that the return does not land on
  // them.
  calls.SetTop(p);
}

void cmd_getret(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  switch (SkipBlanks(engine)) {
    case '%': {
      ++cursor;
      engine.vars.num[ReadVariableNumber(engine)] = engine.results.number;
      ApplyLimits(engine.vars);
      return;
    }
    case '?':
      ++cursor;
      // The element is resolved to a reference, and the result is written straight through it.
      ResolveArrayElement(engine) = engine.results.number;
      return;
    case '$':
      ++cursor;
      engine.vars.str[ReadVariableNumber(engine)] = engine.results.text;
      return;
    default: ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadGetret);
  }
}

void cmd_labelexist(Engine& engine) {
  if (SkipBlanks(engine) != '%') ReportScriptError(engine, Msg::kCaptionError, Msg::kBadLabelexist);
  ++engine.script.cursor;
  const int n = ReadVariableNumber(engine);
  ExpectComma(engine);
  // A missing label is an ordinary answer of 0, not an error.
  engine.vars.num[n] = LabelExists(engine, ReadLabel(engine)) ? 1 : 0;
}

void cmd_textgosub(Engine& engine) { SetHook(engine, engine.hooks.textgosub); }
void cmd_pretextgosub(Engine& engine) { SetHook(engine, engine.hooks.pretextgosub); }
void cmd_loadgosub(Engine& engine) { SetHook(engine, engine.hooks.loadgosub); }

void cmd_rgosub(Engine& engine) {
  SetHook(engine, engine.hooks.rgosub);
  engine.waits.rightClickRunsRgosub = true;
}

// Finishes the wait that the textgosub subroutine interrupted; outside such a subroutine it does
// nothing. The running flag and the stored wait are cleared first, so a second call has no effect.
void cmd_texec(Engine& engine) {
  MessageWindow& text = engine.text;
  if (!text.textgosubRunning) return;
  text.textgosubRunning = false;
  const InterruptedWait wait = text.interrupted;
  text.interrupted = InterruptedWait::kNone;
  if (wait == InterruptedWait::kPage) {
    // After a page wait the writing position goes back to the top left, the old page is committed
    // and a new one begins.
    text.column = text.line = 0;
    CommitPage(engine);
    NewPage(engine);
  } else if (wait == InterruptedWait::kClick && text.interruptedAtLineEnd && text.column != 0) {
    AppendPageLogLineEnd(engine);
    text.column = 0;
    if (++text.line >= text.lines)
      ReportScriptError(engine, Msg::kCaptionError, Msg::kTextOverflowsWindow);
  }
}

}  // namespace korv
