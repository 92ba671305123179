// Jumps: goto, gosub, return, noreturn, jumpf, jumpb, skip, tablegoto.
#include "core/core_commands.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"
#include "text/message_window.h"

namespace korv {
namespace {

unsigned char At(const Engine& engine, std::int32_t offset) {
  return engine.script.buffer.At(offset);
}

bool EndsStatement(unsigned char c) { return c == 0 || c == '\n' || c == ':' || c == ';'; }

}  // namespace

void cmd_goto(Engine& engine) { JumpToLabel(engine, ReadLabel(engine)); }

void cmd_gosub(Engine& engine) {
  if (engine.calls.Full()) ReportScriptError(engine, Msg::kCaptionStackError, Msg::kGosubOverflow);
  const std::string label = ReadLabel(engine);
  GosubToLabel(engine, label, Msg::kGosubOverflow);
}

void cmd_return(Engine& engine) {
  CallStack& calls = engine.calls;
  if (calls.count == 0)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kReturnWithoutGosub);
  if (!EndsStatement(SkipBlanks(engine))) {
    const std::string label = ReadLabel(engine);
    --calls.count;
    JumpToLabel(engine, label);
  } else {
    if (calls.TopIsLoopFrame())
      ReportScriptError(engine, Msg::kCaptionStackError, Msg::kReturnInsideFor);
    engine.script.cursor = calls.slots[--calls.count];
  }
  MessageWindow& text = engine.text;
  // A wait handed to the textgosub routine is finished by texec, not repeated here.
  if (text.interrupted != InterruptedWait::kNone && !text.textgosubRunning) {
    const bool page = text.interrupted == InterruptedWait::kPage;
    text.interrupted = InterruptedWait::kNone;
    DisplayText(engine, page ? "\\" : "@");
  }
}

void cmd_noreturn(Engine& engine) {
  if (engine.calls.count == 0)
    ReportScriptError(engine, Msg::kCaptionStackError, Msg::kNoreturnWithoutGosub);
  --engine.calls.count;
}

void cmd_jumpf(Engine& engine) {
  std::int32_t p = engine.script.cursor;
  while (At(engine, p) != '~') {
    if (At(engine, p) == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kJumpfNoTilde);
    ++p;
  }
  engine.script.cursor = p + 1;
}

void cmd_jumpb(Engine& engine) {
  std::int32_t p = engine.script.cursor;
  while (At(engine, p) != '~') {
    if (p == 0) ReportScriptError(engine, Msg::kCaptionError, Msg::kJumpbNoTilde);
    --p;
  }
  engine.script.cursor = p + 1;
}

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
    if (At(engine, p) == '\n') --p;
    for (std::int64_t i = 0; i < 1 - static_cast<std::int64_t>(n); ++i) {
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
  for (std::int32_t i = 0; i < n; ++i) {
    ReadLabel(engine);
    ExpectComma(engine);
  }
  JumpToLabel(engine, ReadLabel(engine));
}

}  // namespace korv
