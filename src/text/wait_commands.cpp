// The commands of the waits, modes, timers and the mouse.
#include <algorithm>

#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/image_loader.h"
#include "graphics/surface.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"
#include "text/text_commands.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

// The hold spwait gives a sprite after its cycle.
constexpr std::int32_t kHeldInterval = 99999;

int NumTarget(Engine& engine, Msg message) {
  return ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, message);
}

void Store(Engine& engine, int variable, std::int32_t value) {
  engine.vars.num[variable] = value;
  ApplyLimits(engine.vars);
}

// The longest a cell of the picture stays, or nothing when it never moves on.
std::optional<std::int64_t> LongestInterval(const Surface& s) {
  // An interval of -1 means each cell has its own. The longest is taken because spwait needs an
  // upper bound: cells of 100, 300 and 50 ms give 300.
  std::int64_t longest = s.interval;
  if (s.interval == -1) {
    if (s.cellIntervals.empty()) return std::nullopt;
    longest = *std::max_element(s.cellIntervals.begin(), s.cellIntervals.end());
  }
  if (longest < 0 || longest >= kNoAdvance) return std::nullopt;
  return longest;
}

}  // namespace

// A wait without cursor: the right-click action and the lookback stay off in it.
void cmd_click(Engine& engine) {
  engine.waits.cursorKind = 0;
  WaitAtMarker(engine);
}

// Left gives 1 and right gives 0 in results.number; neither the skip key nor the skip and
// automatic modes end this wait. When a reset or load ends it, the number keeps its earlier value.
void cmd_lrclick(Engine& engine) {
  Waits& waits = engine.waits;
  Window& window = engine.platform.window;
  window.DiscardPendingEvents(EventType::kLeftUp);
  window.DiscardPendingEvents(EventType::kRightUp);
  waits.leftClick = waits.rightClick = false;
  engine.platform.transcript.Record("wait", "click");
  PlayerWaitScope playerWait(engine);
  for (;;) {
    if (WaitMustEnd(engine)) return;
    if (window.PumpOneMessage(PumpSleep::kFiveMs)) {
      const int event = engine.host.lastEvent;
      if (event == static_cast<int>(EventType::kLeftUp) ||
          event == static_cast<int>(EventType::kRightUp)) {
        engine.results.number = event == static_cast<int>(EventType::kLeftUp) ? 1 : 0;
        waits.leftClick = waits.rightClick = false;
        return;
      }
    }
    AnimationTick(engine);
  }
}

// The targets are read before the wait and filled after it. The result of WaitAtMarker is not
// looked at, so even an interrupted wait stores the last recorded position, which is -1 after
// clickclear when no click came.
void cmd_clickpos(Engine& engine) {
  const int x = NumTarget(engine, Msg::kBadClickposFirst);
  ExpectComma(engine);
  const int y = NumTarget(engine, Msg::kBadClickposSecond);
  engine.waits.cursorKind = 0;
  WaitAtMarker(engine);
  Store(engine, x, engine.host.clickX);
  Store(engine, y, engine.host.clickY);
  // A reset chosen inside the wait: the interpreter resets before the next statement.
  if (engine.waits.resetAfterWait) {
    engine.waits.resetAfterWait = false;
    engine.waits.resetPending = true;
  }
}

namespace {

void SetCursor(Engine& engine, bool absolute) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::string tag = EvalString(engine);
  ExpectComma(engine);
  const std::int32_t x = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t y = EvalNumber(engine);
  // The number indexes four arrays below, so this check must stay ahead of them.
  if (n != 0 && n != 1) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCursorNumber);
  Surface& cursor = engine.waits.cursors[n];
  // A picture that cannot be shown leaves that wait without a cursor.
  if (!LoadTaggedImage(engine, cursor, tag) || cursor.VisibleCellWidth() <= 0) EmptySurface(cursor);
  MessageWindow& w = engine.text;
  w.cursorOffsetX[n] = x;
  w.cursorOffsetY[n] = y;
  w.cursorAbsolute[n] = absolute;
}

}  // namespace

void cmd_setcursor(Engine& engine) { SetCursor(engine, false); }
void cmd_abssetcursor(Engine& engine) { SetCursor(engine, true); }

// The pixels of the next cell: where setcursor's offsets start from.
void cmd_getcursorpos(Engine& engine) {
  const int x = NumTarget(engine, Msg::kBadGetcurposTarget);
  ExpectComma(engine);
  const int y = NumTarget(engine, Msg::kBadGetcurposTarget);
  const MessageWindow& w = engine.text;
  // Works in 64 bits and clamps, since a script can set any column or line with locate. A left
  // edge of 10, column 3 and pitch 26 give 88.
  const auto at = [](int origin, std::int64_t index, int pitch) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(origin + index * pitch, INT32_MIN, INT32_MAX));
  };
  Store(engine, x, at(w.textLeft, w.column, w.pitchX));
  Store(engine, y, at(w.textTop, w.line, w.pitchY));
}

void cmd_clickclear(Engine& engine) { engine.host.clickX = engine.host.clickY = -1; }

void cmd_getmousepos(Engine& engine) {
  const int x = NumTarget(engine, Msg::kBadGetmouseposFirst);
  ExpectComma(engine);
  const int y = NumTarget(engine, Msg::kBadGetmouseposSecond);
  Store(engine, x, engine.host.mouseX);
  Store(engine, y, engine.host.mouseY);
}

// Zero switches automatic clicking off. While it is on, WaitAtMarker ends by elapsed time and pays
// no heed to left clicks, the skip key or skip mode.
void cmd_autoclick(Engine& engine) {
  const std::int32_t ms = EvalNumber(engine);
  engine.waits.autoClickTime = ms;
  engine.waits.autoClick = ms != 0;
  engine.platform.window.PostEvent(
      WindowEvent{.type = EventType::kMenuCommand, .value = menu::kClickDef});
}

// The last argument is the difference: a click, the skip key or skip mode ends delay early but not
// wait.
void cmd_wait(Engine& engine) { TimedWait(engine, EvalNumber(engine), false); }
void cmd_delay(Engine& engine) { TimedWait(engine, EvalNumber(engine), true); }

// The time runs from timerBase and not from this call, so work done since resettimer is counted
// in: base 1000, ms 500 and a clock at 1200 leave 300 ms. A time already past is recorded as 0.
// Clicks and skipping do not shorten the wait.
void cmd_waittimer(Engine& engine) {
  const std::int32_t ms = EvalNumber(engine);
  Clock& clock = engine.platform.clock;
  const std::uint32_t due = engine.waits.timerBase + static_cast<std::uint32_t>(ms);
  const std::uint32_t now = clock.NowMs();
  engine.platform.transcript.Record(
      "wait", "timed " + std::to_string(TimeReached(now, due) ? 0 : due - now));
  while (!TimeReached(clock.NowMs(), due) && !WaitMustEnd(engine)) {
    engine.platform.window.PumpOneMessage(PumpSleep::kTwoMs);
    AnimationTick(engine);
  }
}

void cmd_resettimer(Engine& engine) { engine.waits.timerBase = engine.platform.clock.NowMs(); }

void cmd_gettimer(Engine& engine) {
  const int v = NumTarget(engine, Msg::kBadGettimerTarget);
  // The unsigned difference stays right when the clock wraps: base 4294967290 and now 10 give 16.
  Store(engine, v,
        static_cast<std::int32_t>(engine.platform.clock.NowMs() - engine.waits.timerBase));
}

void cmd_spwait(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  if (n < 0 || n >= kSpriteCount) return;
  SpriteSlot& slot = engine.stage.sprites[n];
  Surface& s = slot.surface;
  const auto longest = LongestInterval(s);
  // A sprite whose cell never moves would hold the script for ever.
  if (slot.tag.empty() || !slot.visible || s.cellCount <= 1 || s.animMode == AnimationMode::kNone ||
      !longest)
    return;
  engine.platform.transcript.Record("wait", "sprite " + std::to_string(n));
  Clock& clock = engine.platform.clock;
  const std::uint32_t start = clock.NowMs();
  // A time limit for both loops together, in case the cell never gets where they expect it. Four
  // cells of 100 ms give (4 + 2) * 101 * 2 + 100 = 1312 ms.
  const std::int64_t limit = (std::int64_t{s.cellCount} + 2) * (*longest + 1) * 2 + 100;
  // Runs one short wait, in which AnimationTick can move the cell; false means that the wait must
  // end or the limit has passed.
  auto step = [&] {
    TimedWaitQuiet(engine, 1, false);
    return !WaitMustEnd(engine) && std::int64_t{clock.NowMs() - start} < limit;
  };
  const AnimationMode mode = s.animMode;
  // A bounce ends on cell 0, so it must first be seen to leave it, or the wait would be over
  // before the sprite moved. A one-shot may already stand on its last cell and skips this.
  if (mode != AnimationMode::kOnce)
    while (s.cell == 0)
      if (!step()) return;
  const std::int32_t last = s.cellCount - 1;
  while (mode == AnimationMode::kBounce ? s.cell != 0 : s.cell != last)
    if (!step()) return;
  const std::int32_t interval = s.interval == -1 ? static_cast<std::int32_t>(*longest) : s.interval;
  if (mode == AnimationMode::kOnce) {
    TimedWaitQuiet(engine, interval, false);
    return;
  }
  // The final cell stays for its full time: the huge interval keeps the animation from moving on
  // meanwhile, and the true one is put back even when the hold is cut short.
  const std::int32_t kept = s.interval;
  s.interval = kHeldInterval;
  TimedWaitQuiet(engine, interval, false);
  s.interval = kept;
  s.animStart = 0;
}

void cmd_skipoff(Engine& engine) {
  SetSkipMode(engine, false);
  SetAutoMode(engine, false);
}

void cmd_isskip(Engine& engine) {
  const int v = NumTarget(engine, Msg::kBadIsskipTarget);
  const Waits& waits = engine.waits;
  // When both modes are on, automatic mode wins and the answer is 2.
  Store(engine, v, waits.autoMode ? 2 : waits.skipMode ? 1 : 0);
}

void cmd_automode(Engine& engine) { engine.waits.autoModeAllowed = true; }
void cmd_automode_time(Engine& engine) { engine.waits.autoModeTime = EvalNumber(engine); }

void cmd_automode_time2(Engine& engine) {
  Waits& waits = engine.waits;
  waits.autoModeRange.minimum = EvalNumber(engine);
  ExpectComma(engine);
  waits.autoModeTime = EvalNumber(engine);
  ExpectComma(engine);
  waits.autoModeRange.maximum = EvalNumber(engine);
  waits.autoModeRange.set = true;
}

// This does not switch off a skip mode already running; RequestSkipMode looks at the flag at the
// next request.
void cmd_kidokumode(Engine& engine) { engine.waits.readOnlySkip = EvalNumber(engine) != 0; }

}  // namespace korv
