// Jumps: goto, gosub, return, noreturn, jumpf, jumpb, skip, tablegoto.
#include "core/core_commands.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"
#include "script/variables.h"
#include "text/message_window.h"

namespace korv {
namespace {

unsigned char At(const Engine& engine, std::int32_t offset) {
  return engine.script.buffer.At(offset);
}

// cmd_return uses this to tell a bare return from one followed by a label.
bool EndsStatement(unsigned char c) { return c == 0 || c == '\n' || c == ':' || c == ';'; }

// What JumpToLabel adds to the label log, mostly found where it was the last time.
void LogCompiledJump(Engine& engine, CachedCommand& slot) {
  NameLog& log = engine.vars.labelLog;
  // logIndex is only a guess, 0 after CompileJump, so both the bounds and the name are checked
  // before it is believed.
  if (slot.logIndex < log.names.size() && log.names[slot.logIndex] == slot.logName) return;
  LogAdd(log, slot.label);
  if (!log.names.empty() && log.names.back() == slot.logName) {
    // A name just added is last in the log; one logged earlier costs a single linear search, and
    // later runs then pass the check at the top.
    slot.logIndex = log.names.size() - 1;
  } else if (log.present.contains(slot.logName)) {
    for (std::size_t i = 0; i < log.names.size(); ++i)
      if (log.names[i] == slot.logName) slot.logIndex = i;
  }
}

}  // namespace

void cmd_goto(Engine& engine) { JumpToLabel(engine, ReadLabel(engine)); }

void cmd_gosub(Engine& engine) {
  // Tested before the label is read, so a full stack is reported ahead of a bad label.
  if (engine.calls.Full()) ReportScriptError(engine, Msg::kCaptionStackError, Msg::kGosubOverflow);
  const std::string label = ReadLabel(engine);
  GosubToLabel(engine, label, Msg::kGosubOverflow);
}

// A "*label" argument: its offset and what lies behind it, read again the way the command
// just read it (which succeeded, so it cannot fail now).
void CompileJump(Engine& engine, CachedCommand& slot) {
  // The command has already run and may have moved the cursor to its target, so the position is
  // kept here and put back at the end.
  std::int32_t& cursor = engine.script.cursor;
  const std::int32_t own = cursor;
  cursor = slot.next;
  // Only a label written out in the script is compiled. With anything else the entry stays kRead
  // and the command reads its argument on every run.
  if (SkipBlanks(engine) == '*') {
    std::string label = ReadLabel(engine);
    const auto found = engine.script.labels.offsets.find(label);
    if (found != engine.script.labels.offsets.end()) {
      slot.target = found->second;
      // ReadLabel has left the cursor behind the label, which is where a gosub must come back to.
      slot.returnTo = cursor;
      slot.logName = NormaliseLogName(label);
      slot.label = std::move(label);
      slot.logIndex = 0;
      slot.form = slot.run == cmd_goto ? StatementForm::kGoto : StatementForm::kGosub;
    }
  }
  cursor = own;
}

void RunCompiledJump(Engine& engine, CachedCommand& slot) {
  if (slot.form == StatementForm::kGosub) {
    CallStack& calls = engine.calls;
    // A compiled gosub bypasses cmd_gosub, so it needs its own overflow check before the push.
    if (calls.Full()) ReportScriptError(engine, Msg::kCaptionStackError, Msg::kGosubOverflow);
    calls.Push(slot.returnTo);
  }
  engine.script.cursor = slot.target;
  LogCompiledJump(engine, slot);
}

void cmd_return(Engine& engine) {
  CallStack& calls = engine.calls;
  if (calls.Count() == 0)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kReturnWithoutGosub);
  if (!EndsStatement(SkipBlanks(engine))) {
    // With a label the popped return address is dropped and the script goes on at the label
    // instead.
    const std::string label = ReadLabel(engine);
    calls.Pop();
    JumpToLabel(engine, label);
  } else {
    // The top entry is about to be used as a script offset, which a loop frame does not stand for.
    if (calls.TopIsLoopFrame())
      ReportScriptError(engine, Msg::kCaptionStackError, Msg::kReturnInsideFor);
    engine.script.cursor = calls.Top();
    calls.Pop();
  }
  MessageWindow& text = engine.text;
  // A wait handed to the textgosub routine is finished by texec, not repeated here.
  if (text.interrupted != InterruptedWait::kNone && !text.textgosubRunning) {
    const bool page = text.interrupted == InterruptedWait::kPage;
    // Cleared before the text is shown, so one interrupted wait is repeated only once.
    text.interrupted = InterruptedWait::kNone;
    DisplayText(engine, page ? "\\" : "@");
    // return is kept as a command that leaves the stage alone; this branch does not.
    engine.saves.snapshot.stageCurrent = false;
  }
}

void cmd_noreturn(Engine& engine) {
  if (engine.calls.Count() == 0)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kNoreturnWithoutGosub);
  // Drops the top entry without moving the cursor, so the script carries on with the next
  // statement.
  engine.calls.Pop();
}

void cmd_jumpf(Engine& engine) {
  std::int32_t p = engine.script.cursor;
  while (At(engine, p) != '~') {
    // The zero byte ends the script; ReportScriptError does not return, so the scan never passes
    // it.
    if (At(engine, p) == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kJumpfNoTilde);
    ++p;
  }
  engine.script.cursor = p + 1;
}

void cmd_jumpb(Engine& engine) {
  std::int32_t p = engine.script.cursor;
  while (At(engine, p) != '~') {
    // Tested after the comparison, so a tilde at offset 0 is still found.
    if (p == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kJumpbNoTilde);
    --p;
  }
  engine.script.cursor = p + 1;
}

// A positive n moves to the start of the nth line below, and 0 stays on the current line. A
// negative n stops on the newline in front of the target line: in "a\nb\nskip -1" the scan passes
// the newline at offset 3, then the one at 1, and the cursor ends at 1, just before "b".
void cmd_skip(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  std::int32_t p = engine.script.cursor;
  auto outOfScript = [&] {
    ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kSkipOutOfScript);
  };
  if (n > 0) {
    for (std::int32_t i = 0; i < n; ++i) {
      while (At(engine, p) != '\n') {
        if (At(engine, p) == 0) outOfScript();
        ++p;
      }
      ++p;
    }
  } else if (n < 0) {
    // The newline ending the command's own line must not count as one of those passed.
    if (At(engine, p) == '\n') --p;
    // Counted in 64 bits because 1 - n overflows 32 bits when n is INT_MIN.
    for (std::int64_t i = 0; i < 1 - static_cast<std::int64_t>(n); ++i) {
      // p is -1 if the newline just passed was at offset 0, so this comes before p is used as an
      // offset.
      if (p < 0) outOfScript();
      while (p > 0 && At(engine, p) != '\n') --p;
      if (At(engine, p) != '\n') outOfScript();
      --p;
    }
    ++p;
  }
  engine.script.cursor = p;
}

void cmd_tablegoto(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  // Labels in front of the chosen one are read and dropped: with n = 2, "*a,*b,*c" jumps to *c.
  // Zero or a negative n takes the first.
  for (std::int32_t i = 0; i < n; ++i) {
    ReadLabel(engine);
    ExpectComma(engine);
  }
  JumpToLabel(engine, ReadLabel(engine));
}

}  // namespace korv
