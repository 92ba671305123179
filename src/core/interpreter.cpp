#include "core/interpreter.h"

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/script_watch.h"
#include "core/startup.h"
#include "graphics/present.h"
#include "menus/debug_window.h"
#include "platform/file_watch.h"
#include "platform/platform.h"
#include "saves/snapshot.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/variables.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/waits.h"

namespace korv {
namespace {

// The assembly buffer of a text line holds 500 bytes with its terminator.
constexpr std::size_t kTextLineCapacity = 499;
// How many statements run between two WhileBusy calls.
constexpr std::uint32_t kStatementsPerYield = 4096;

struct LoopState {
  bool definitionBlock = false;
  bool hookDone = false;
};

unsigned char At(const Engine& engine, std::int32_t offset) {
  return engine.script.buffer.At(offset);
}

void FireClickTrap(Engine& engine, bool clearFlags) {
  Traps& traps = engine.traps;
  if (traps.clickState == 2) return;
  if (traps.clickState == 1) {
    traps.clickState = 2;
  } else {
    JumpToLabel(engine, traps.clickLabel);
    traps.clickLabel.clear();
  }
  if (clearFlags) engine.waits.leftClick = engine.waits.rightClick = false;
}

void ServiceTraps(Engine& engine) {
  Traps& traps = engine.traps;
  if (traps.timerActive) {
    if (!traps.timerLabel.empty() && engine.platform.clock.NowMs() - traps.deadline < 0x80000000u) {
      if (traps.timerState == 1) {
        traps.timerState = 2;
      } else if (traps.timerState == 0) {
        JumpToLabel(engine, traps.timerLabel);
        traps.timerLabel.clear();
      }
    }
    return;
  }
  if (traps.clickLabel.empty()) return;
  if (engine.platform.window.TakePendingEvent(EventType::kLeftUp)) {
    // The release never reaches the window procedure: state 1 clears the flags, state 0
    // jumps without touching them.
    if (traps.clickState == 1) {
      traps.clickState = 2;
      engine.waits.leftClick = engine.waits.rightClick = false;
    } else if (traps.clickState == 0) {
      JumpToLabel(engine, traps.clickLabel);
      traps.clickLabel.clear();
    }
    return;
  }
  const Waits& waits = engine.waits;
  if ((traps.firesInSkipMode && waits.skipMode) || waits.leftClick ||
      (waits.rightClick && (traps.lrFlag || traps.rFlag)))
    FireClickTrap(engine, true);
}

void MarkRead(Engine& engine) {
  std::vector<std::uint8_t>& flags = engine.persist.readFlags;
  if (flags.empty()) return;
  const std::uint32_t i = static_cast<std::uint32_t>(engine.script.cursor);
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (i % 8));
  const bool inside = i / 8 < flags.size();
  if (engine.waits.readOnlySkip && (!inside || !(flags[i / 8] & bit))) SetSkipMode(engine, false);
  if (inside) flags[i / 8] |= bit;
}

// "[" (or a converted "【") at the cursor: the tag goes to the pretextgosub routine, which
// reads it with gettag and returns behind it.
void RunTagHook(Engine& engine, LoopState& loop, bool converted) {
  std::int32_t& cursor = engine.script.cursor;
  if (!converted && At(engine, cursor + 1) == '[') ++cursor;
  MessageWindow& text = engine.text;
  if (text.lastTagHookOffset == cursor && text.lastTagHookTagsTaken == text.tagsTaken)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kPretextTagRepeated);
  text.lastTagHookOffset = cursor;
  text.lastTagHookTagsTaken = text.tagsTaken;

  std::string tag;
  for (std::int32_t p = cursor + 1; At(engine, p) != ']'; ++p) {
    const unsigned char c = At(engine, p);
    if (c == 0 || c == '\n')
      ReportScriptError(engine, Msg::kCaptionError, Msg::kPretextTagUnclosed);
    tag += static_cast<char>(c);
  }
  PushReturn(engine, cursor, Msg::kHookOverflow);
  AppendPageLogTag(engine, tag);
  JumpToLabel(engine, engine.hooks.pretextgosub.label);
  engine.saves.hookHoldsSavePoint = true;
  loop.hookDone = true;
}

// Overwrites 【 … 】 (code page 932) with [[ … ]] in the script, once.
void ConvertBrackets(Engine& engine) {
  std::string& text = engine.script.buffer.text;
  std::int32_t& cursor = engine.script.cursor;
  engine.script.ForgetCompiledStatements();  // the bytes change under what was read
  text[cursor] = text[cursor + 1] = '[';
  ++cursor;
  for (std::int32_t p = cursor + 1; At(engine, p) != 0 && At(engine, p + 1) != 0; ++p) {
    if (At(engine, p) == 0x81 && At(engine, p + 1) == 0x7A) {
      text[p] = text[p + 1] = ']';
      break;
    }
  }
}

void Append(Engine& engine, std::string& line, std::string_view bytes) {
  if (line.size() + bytes.size() > kTextLineCapacity)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kTextLineTooLong);
  line += bytes;
}

std::string AssembleTextLine(Engine& engine) {
  std::int32_t& cursor = engine.script.cursor;
  std::string line;
  bool inBraces = false;
  for (;;) {
    const unsigned char c = At(engine, cursor);
    if (c == 0 || c == '\n') break;
    if (IsLeadByte(c)) {
      // A lead byte cut off by the line end stands alone.
      const unsigned char trail = At(engine, cursor + 1);
      const int width = trail == 0 || trail == '\n' ? 1 : 2;
      Append(engine, line, std::string_view(engine.script.buffer.text.c_str() + cursor, width));
      cursor += width;
      continue;
    }
    if (c == '{' || c == '}') {
      inBraces = c == '{';
    } else if (!inBraces) {
      if (engine.hooks.textgosub.on && (c == '@' || c == '\\')) {
        Append(engine, line, std::string(1, static_cast<char>(c)));
        ++cursor;
        return line;
      }
      if (c == '$') {
        Append(engine, line, EvalString(engine));
        continue;
      }
      if ((c == '%' || c == '?') && !(cursor >= 2 && At(engine, cursor - 2) == '!')) {
        std::string digits;
        AppendFullWidthNumber(digits, ReadNumberTerm(engine));
        Append(engine, line, digits);
        continue;
      }
    }
    Append(engine, line, std::string(1, static_cast<char>(c)));
    ++cursor;
  }
  const CoreSettings& settings = engine.settings;
  if (settings.linepage) Append(engine, line, "\\");
  if (settings.linepage2)
    Append(engine, line,
           engine.text.line < engine.text.lines - settings.linepage2Lines ? "@" : "\\");
  return line;
}

void RunTextLine(Engine& engine, LoopState& loop) {
  std::int32_t& cursor = engine.script.cursor;
  const bool startsLine =
      cursor == 0 || At(engine, cursor - 1) == '\n' || At(engine, cursor - 1) == '\r';
  if (!loop.hookDone && engine.hooks.pretextgosub.on && startsLine) {
    PushReturn(engine, cursor, Msg::kHookOverflow);
    AppendPageLogTag(engine, "");
    JumpToLabel(engine, engine.hooks.pretextgosub.label);
    engine.saves.hookHoldsSavePoint = true;
    loop.hookDone = true;
    return;
  }
  if (loop.definitionBlock)
    ReportScriptError(engine, Msg::kCaptionDefineBlockError, Msg::kTextInDefineBlock);
  loop.hookDone = false;
  const std::string line = AssembleTextLine(engine);
  DisplayText(engine, line);
  engine.saves.hookHoldsSavePoint = false;
  if (engine.waits.resetAfterWait) {
    engine.waits.resetAfterWait = false;
    EngineReset(engine);
  }
}

// Nothing happens at the top of the loop between two statements: no reset, no restart, no
// trap to look at, no read flags to set.
bool QuietBetweenStatements(const Engine& engine) {
  return !engine.waits.resetPending && !engine.startup.restartRequested &&
         !engine.traps.timerActive && engine.traps.clickLabel.empty() &&
         engine.persist.readFlags.empty();
}

// One statement; true when the loop ends after it.
bool RunStatement(Engine& engine, LoopState& loop) {
  std::int32_t& cursor = engine.script.cursor;
  unsigned char c = At(engine, cursor);
  if (IsEmptyStatement(c)) {
    ++cursor;
    // When the loop's top would do nothing, the empty statements behind this one and the
    // statement after them run in this pass, counted as the passes they would have been
    // (none of them reaching a yield).
    if (!QuietBetweenStatements(engine)) return false;
    std::uint64_t& count = engine.statementsSinceYield;
    for (;;) {
      if (count + 1 >= kStatementsPerYield) return false;  // the loop yields after this one
      ++count;  // the statement just run; the loop counts the last one
      c = At(engine, cursor);
      if (!IsEmptyStatement(c)) break;
      ++cursor;
    }
  }
  // A statement run before: what the checks below would find again is in its entry.
  if (RunCachedAtCursor(engine))
    return (loop.definitionBlock && engine.startup.gameStarted) || engine.startup.quitRequested;
  switch (c) {
    case 0: ReportScriptError(engine, Msg::kCaptionScriptError, Msg::kEndOfScript);
    case '*': LogAdd(engine.vars.labelLog, ReadLabel(engine)); return false;
    case ';':
      while (At(engine, cursor) != 0 && At(engine, cursor) != '\n') ++cursor;
      return false;
    default: break;
  }
  const Hooks& hooks = engine.hooks;
  // Anything but a command may change the text window or the stage (dispatch decides for
  // commands).
  const unsigned char lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  const bool command = (lower >= 'a' && lower <= 'z') || lower == '_';
  if (!command) engine.saves.snapshot.stageCurrent = false;
  if (c == '[' && hooks.pretextgosub.on) {
    RunTagHook(engine, loop, false);
    return false;
  }
  if (c == 0x81 && At(engine, cursor + 1) == 0x79 && hooks.pretextgosub.on &&
      engine.settings.zenkakko) {
    ConvertBrackets(engine);
    RunTagHook(engine, loop, true);
    return false;
  }
  if (command) {
    // Commands may write the DisplayFrame without presenting it or read shown.
    if (!engine.stage.heldPresents.empty()) [[unlikely]]
      FlushHeldPresents(engine);
    engine.script.commandStart = cursor;
    DispatchAtCursor(engine);
    if (engine.script.trace.on) StepAfterCommand(engine);
    return (loop.definitionBlock && engine.startup.gameStarted) || engine.startup.quitRequested;
  }
  RunTextLine(engine, loop);
  return false;
}

// A run of kept commands can start: besides the quiet top, no file watch to ask, no trace,
// no reset after a wait and no interrupted wait for `return` to show.
bool KeptRunCanStart(const Engine& engine) {
  return QuietBetweenStatements(engine) && !engine.platform.watch && !engine.script.trace.on &&
         !engine.waits.resetAfterWait && engine.text.interrupted == InterruptedWait::kNone;
}

// The loop's passes for statements that are cached kept commands (and the empty statements
// before them), with its top's checks left out: those commands change nothing the top looks
// at (the trap, reset and watch flags, the text position, the save-point setting), so each
// check would find what it found before the run. Stops before the first other statement,
// before a pass that would fold empty statements into a yield, and after a yield.
// True when the interpreter ends.
bool RunKeptCommands(Engine& engine, bool savePoints) {
  const ScriptBuffer& buffer = engine.script.buffer;
  std::uint64_t& count = engine.statementsSinceYield;
  engine.waits.loadDone = false;  // as the top does; no kept command sets it
  for (;;) {
    const std::int32_t at = engine.script.cursor;
    std::int32_t p = at;
    while (IsEmptyStatement(buffer.At(p))) ++p;
    if (count + static_cast<std::uint64_t>(p - at) >= kStatementsPerYield) return false;
    CachedCommand* slot = KeptCommandAt(engine, p);
    if (slot == nullptr) return false;
    if (savePoints) TakeSnapshot(engine);
    count += static_cast<std::uint64_t>(p - at);
    RunKeptCommand(engine, *slot);
    if (engine.startup.quitRequested || engine.startup.restartRequested) return true;
    if (count + 1 >= kStatementsPerYield) {
      CountBusyWork(engine, 1);
      return false;
    }
    ++count;
  }
}

}  // namespace

void CountBusyWork(Engine& engine, std::uint32_t statements) {
  engine.statementsSinceYield += statements;
  if (engine.statementsSinceYield < kStatementsPerYield) return;
  // A script that computes for long still lets the window handle its events.
  engine.statementsSinceYield = 0;
  engine.saves.snapshot.stageCurrent = false;  // events may change what the snapshot holds
  Window& window = engine.platform.window;
  window.WhileBusy();
  while (window.PumpOneMessage(PumpSleep::kNone)) {
  }
}

void AppendFullWidthNumber(std::string& out, std::int32_t value) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    out += "\xA3\xAD";
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('\xB0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) {
    out += '\xA3';
    out += digits[--count];
  }
}

void RunInterpreter(Engine& engine, bool definitionBlock) {
  LoopState loop;
  loop.definitionBlock = definitionBlock;
  if (definitionBlock) {
    JumpToLabel(engine, "define");
    engine.traps.clickLabel.clear();
    engine.startup.gameStarted = false;
  }
  SkipBlanks(engine);
  if (engine.startup.restartRequested) return;
  for (;;) {
    if (engine.waits.resetPending) {
      EngineReset(engine);
      engine.waits.resetPending = false;
    }
    // The one place a changed script is read in: between two statements.
    if (!definitionBlock && engine.platform.watch && engine.platform.watch->Changed())
      ReloadChangedScript(engine);
    ServiceTraps(engine);
    // A load ends the waits it happened in; the statements after it wait again.
    engine.waits.loadDone = false;
    if (!definitionBlock && engine.text.column == 0 && engine.text.line == 0 &&
        engine.persist.savePointOn && !engine.saves.hookHoldsSavePoint)
      TakeSnapshot(engine);
    MarkRead(engine);
    if (RunStatement(engine, loop)) return;
    if (engine.startup.restartRequested) return;
    CountBusyWork(engine, 1);
    if (!definitionBlock && KeptRunCanStart(engine) &&
        RunKeptCommands(engine, engine.text.column == 0 && engine.text.line == 0 &&
                                    engine.persist.savePointOn && !engine.saves.hookHoldsSavePoint))
      return;
  }
}

}  // namespace korv
