// Click and timer traps: trap, trap2, lr_trap, lr_trap2, r_trap, timertrap, lr_trap_value.
#include "core/core_commands.h"
#include "core/engine.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"

namespace korv {
namespace {

enum class TrapArgument { kLabel, kOff, kStop, kResume };

// Only a leading '*' fills label; otherwise the next name must be exactly off, stop or resume.
// Nothing is returned after the error report, so this relies on ReportScriptError not coming back.
TrapArgument ReadTrapArgument(Engine& engine, std::string& label, Msg badArgument) {
  if (SkipBlanks(engine) == '*') {
    label = ReadLabel(engine);
    return TrapArgument::kLabel;
  }
  const std::string word = ReadName(engine);
  if (word == "off") return TrapArgument::kOff;
  if (word == "stop") return TrapArgument::kStop;
  if (word == "resume") return TrapArgument::kResume;
  ReportScriptError(engine, Msg::kCaptionError, badArgument);
}

// In state 2 the trap jumps to its label now and is used up; the label is cleared only after the
// jump, which needs it. From state 1, set by stop, the label is kept and the state goes back to 0.
void Resume(Engine& engine, std::string& label, int& state) {
  if (state == 2) {
    JumpToLabel(engine, label);
    label.clear();
  }
  state = 0;
}

// The callers set their flags before the argument is read, so off, stop and resume change the
// flags too.
void ClickTrap(Engine& engine) {
  Traps& traps = engine.traps;
  std::string label;
  switch (ReadTrapArgument(engine, label, Msg::kBadTrap)) {
    case TrapArgument::kLabel:
      // A new click trap turns the timer off but keeps timerLabel.
      traps.timerActive = false;
      traps.clickLabel = label;
      traps.clickState = 0;
      // Clicks and characters already queued are dropped, so that input from before the trap
      // cannot set it off.
      engine.platform.window.DiscardPendingEvents(EventType::kLeftUp);
      engine.platform.window.DiscardPendingEvents(EventType::kCharacter);
      break;
    case TrapArgument::kOff: traps.clickLabel.clear(); break;
    case TrapArgument::kStop: traps.clickState = 1; break;
    case TrapArgument::kResume: Resume(engine, traps.clickLabel, traps.clickState); break;
  }
}

}  // namespace

void cmd_trap(Engine& engine) {
  engine.traps.firesInSkipMode = engine.traps.lrFlag = engine.traps.rFlag = false;
  ClickTrap(engine);
}

void cmd_trap2(Engine& engine) {
  // lrFlag and rFlag stay as they were, unlike in cmd_trap, which clears them.
  engine.traps.firesInSkipMode = true;
  ClickTrap(engine);
}

void cmd_lr_trap(Engine& engine) {
  engine.traps.lrFlag = true;
  engine.traps.rFlag = false;
  ClickTrap(engine);
}

void cmd_lr_trap2(Engine& engine) {
  engine.traps.lrFlag = engine.traps.firesInSkipMode = true;
  engine.traps.rFlag = false;
  ClickTrap(engine);
}

void cmd_r_trap(Engine& engine) {
  engine.traps.rFlag = true;
  engine.traps.lrFlag = false;
  ClickTrap(engine);
}

void cmd_timertrap(Engine& engine) {
  Traps& traps = engine.traps;
  std::string label;
  switch (ReadTrapArgument(engine, label, Msg::kBadTimertrap)) {
    case TrapArgument::kLabel: {
      ExpectComma(engine);
      const std::int32_t delay = EvalNumber(engine);
      traps.timerActive = true;
      traps.timerLabel = label;
      traps.timerState = 0;
      // The clock is read after the delay is evaluated, so the wait counts from here.
      traps.deadline = engine.platform.clock.NowMs() + static_cast<std::uint32_t>(delay);
      break;
    }
    case TrapArgument::kOff: traps.timerLabel.clear(); break;
    case TrapArgument::kStop: traps.timerState = 1; break;
    case TrapArgument::kResume: Resume(engine, traps.timerLabel, traps.timerState); break;
  }
}

void cmd_lr_trap_value(Engine& engine) {
  Traps& traps = engine.traps;
  if (SkipBlanks(engine) == '%') {
    ++engine.script.cursor;
    const int n = ReadVariableNumber(engine);
    // Zeroed at once, so that an older value is not taken for a click.
    engine.vars.num[n] = 0;
    traps.clickValueVariable = n;
    traps.clickValueArmed = true;
    return;
  }
  if (ReadName(engine) != "off")
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadLrTrapValue);
  // Disarming leaves the variable and its number alone.
  traps.clickValueArmed = false;
}

}  // namespace korv
