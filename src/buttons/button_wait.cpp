// ButtonWait: the wait for the player over the button table and the text buttons, with the
// hover display, keyboard navigation and the negative codes of keys, wheel and timeout.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "buttons/buttons.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "persist/global_data.h"
#include "text/message_window.h"
#include "text/speech.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

constexpr std::uint32_t kSaveAfterMs = 1000;
// Serves twice: as the pause between arrow key steps and as the longest time Pressed waits for a
// key to be let go.
constexpr std::uint32_t kKeyRepeatMs = 125;

// Codes the wait ends with besides ids.
namespace code {
// Function keys count down from kF1, so F1 to F12 take -21 to -32 and a new code must stay out of
// that range.
inline constexpr std::int32_t kRightClick = -1, kWheelUp = -2, kWheelDown = -3, kAreaLeft = -4,
                              kTimeoutWithWheel = -5, kEscape = -10, kSpace = -11, kPageUp = -12,
                              kPageDown = -13, kEnter = -19, kTab = -20, kF1 = -21, kUp = -40,
                              kRight = -41, kDown = -42, kLeft = -43, kInsert = -50, kZ = -51,
                              kX = -52, kC = -53, kSkipChanged = -60, kAutoChanged = -61;
}  // namespace code

// Something outside the buttons wants the wait to end. The wait then returns 0, and the loops that
// pump messages have to check this again, since a message can set it.
bool Pending(const Engine& engine) {
  const Waits& waits = engine.waits;
  return waits.resetPending || waits.resetAfterWait || waits.loadDone;
}

bool HasCustomSelection(const Engine& engine) {
  const auto& table = engine.buttons.table;
  return std::any_of(table.begin(), table.end(),
                     [](const Button& b) { return b.kind == ButtonKind::kCustomSelection; });
}

// The first opaque pixel of a sprite button's cell, rows from the top; its corner otherwise.
std::pair<int, int> NavigationPoint(Engine& engine, const Button& b) {
  // The corner of a sprite may be transparent. A pointer put there would not hit the button, and
  // the next arrow key would start again from the old place.
  if (!engine.buttons.wait.transparentTest ||
      (b.kind != ButtonKind::kSprite && b.kind != ButtonKind::kExtended) || b.sprite < 0 ||
      b.sprite >= kSpriteCount)
    return {b.x, b.y};
  const SpriteSlot& slot = engine.stage.sprites[b.sprite];
  const int width = std::min(b.width, slot.surface.VisibleCellWidth());
  const int height = std::min(b.height, slot.surface.height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!SpritePixelTransparent(slot, x, y)) return {b.x + x, b.y + y};
  return {b.x, b.y};
}

// Up and Down step through the live entries that lie on the screen, wrapping.
std::optional<int> NextEntry(const Engine& engine, int from, bool up) {
  const auto& table = engine.buttons.table;
  const int count = static_cast<int>(table.size());
  const auto usable = [&](int i) {
    const Button& b = table[i];
    return !b.deleted && b.id > engine.buttons.wait.lowestLive && b.x > 0 && b.y > 0;
  };
  int at = from;
  for (int step = 0; step < count; ++step) {
    if (at < 0)
      at = up ? count - 1 : 0;
    else
      at = up ? (at + count - 1) % count : (at + 1) % count;
    // From entry 0 of 4, Up gives (0 + 3) % 4 = 3. The steps can come round to the starting entry,
    // so a lone usable button finds itself. An empty table never enters the loop, which also
    // avoids a remainder by zero.
    if (usable(at)) return at;
  }
  return std::nullopt;
}

// One wait from start to end: Run prepares the display and the starting state, then Passes goes
// round until something yields a result. The settings are held by reference, so a change made
// while messages are pumped takes effect on the next check.
class Loop {
 public:
  Loop(Engine& engine, bool textMode, bool selectMode)
      : engine_(engine),
        waits_(engine.waits),
        window_(engine.platform.window),
        clock_(engine.platform.clock),
        settings_(engine.buttons.wait),
        textOnly_(textMode && !selectMode),
        selectMode_(selectMode) {}

  std::int32_t Run(bool textMode) {
    const StageSettings& stage = engine_.stage.settings;
    if (!stage.btnNoWindowErase && !textMode && !selectMode_) HideMessageWindow(engine_);
    // Text buttons stand in the message window: with the window taken away there are none.
    withText_ = engine_.buttons.textButtonsOn && engine_.text.visible;
    if (!textOnly_) SetSkipMode(engine_, false);
    // Clicks and characters from before the wait are dropped, or an old click would answer the new
    // question at once.
    window_.DiscardPendingEvents(EventType::kLeftUp);
    window_.DiscardPendingEvents(EventType::kRightUp);
    window_.DiscardPendingEvents(EventType::kCharacter);
    waits_.leftClick = waits_.rightClick = false;
    ShowButtonsNormal(engine_, withText_);
    SpeakPage();
    // Skipped text still shows its buttons and speaks its page before it returns 0.
    if (textOnly_ && ((waits_.skipMode && !waits_.autoClick) || SkipKeyHeld(engine_))) return 0;
    // A made-up move at the current position lets the first passes show the hover for a button
    // already under the pointer.
    if (!stage.modeVelin)
      window_.PostEvent(WindowEvent{
          .type = EventType::kMouseMove, .x = engine_.host.mouseX, .y = engine_.host.mouseY});
    BuildButtonGrid(engine_, grid_);
    start_ = clock_.NowMs();
    skipAtStart_ = waits_.skipMode;
    autoAtStart_ = waits_.autoMode;
    // Set one repeat interval back, so the first arrow key acts without delay.
    lastKeyMove_ = start_ - kKeyRepeatMs;
    return Passes();
  }

 private:
  // The page not said yet (the text buttons in it among its text), or else the text buttons
  // the wait offers.
  void SpeakPage() {
    std::string said = TakeUnsaidPage(engine_);
    if (said.empty() && withText_)
      for (const TextLink& link : engine_.text.links)
        said += (said.empty() ? "" : ", ") + link.text;
    Speak(engine_, said);
  }

  // The middle of each button that can be hit, and of each text button's first line, for
  // headless "button ID".
  struct PointerTargetsScope {
    // Uses the same test for live buttons as the hit test. The middle of a button at x 10 with
    // width 5 is 10 + 4 / 2 = 12.
    PointerTargetsScope(Engine& engine, bool withText) : window(engine.platform.window) {
      std::vector<PointerTarget> targets;
      for (const Button& button : engine.buttons.table) {
        if (button.deleted || button.id <= engine.buttons.wait.lowestLive) continue;
        targets.push_back({PointerTarget::Kind::kButton, button.id,
                           button.x + std::max(0, button.width - 1) / 2,
                           button.y + std::max(0, button.height - 1) / 2});
      }
      if (withText)
        for (const TextLink& link : engine.text.links) {
          Rect first, second;
          LinkRects(engine, link, first, second);
          if (first.Empty()) continue;
          targets.push_back({PointerTarget::Kind::kButton, link.number,
                             (first.left + first.right - 1) / 2,
                             (first.top + first.bottom - 1) / 2});
        }
      window.SetPointerTargets(std::move(targets));
    }
    // Clears the targets on whichever way Passes is left, so none outlive the wait.
    ~PointerTargetsScope() { window.SetPointerTargets({}); }
    Window& window;
  };

  // Each pass checks modes and time, handles one message, then looks at pointer, keys, clicks and
  // wheel in that order. The first to give a result ends the wait, so moving a check changes which
  // one wins.
  std::int32_t Passes() {
    PointerTargetsScope targets(engine_, withText_);
    PlayerWaitScope playerWait(engine_, !EndsByItself());
    bool saved = false;
    for (;;) {
      // With this setting a change of skip or automatic mode since the start is itself an answer,
      // reported by its own code.
      if (settings_.skipOff) {
        if (waits_.skipMode != skipAtStart_) return code::kSkipChanged;
        if (waits_.autoMode != autoAtStart_) return code::kAutoChanged;
      }
      if (textOnly_ && EndedByMode()) return 0;
      if (Pending(engine_)) return 0;
      // Unsigned subtraction stays right when the millisecond counter wraps round.
      const std::uint32_t elapsed = clock_.NowMs() - start_;
      // Saves once per wait, and only after a second, so quick answers cost no disk write.
      if (!saved && elapsed > kSaveAfterMs) {
        saved = true;
        SavePersistentData(engine_);
      }
      // A negative timeout means none. A voice still playing can hold the timeout back, but the
      // time stored is the timeout itself, not the longer real wait.
      if (settings_.timeoutMs >= 0 && elapsed > static_cast<std::uint32_t>(settings_.timeoutMs) &&
          !(settings_.timeoutWaitsForVoice && VoiceStillPlaying(engine_))) {
        SavePersistentData(engine_);
        engine_.buttons.elapsedMs = settings_.timeoutMs;
        // Without the wheel setting a timeout gives -2, the number kWheelUp has; with it, -5 keeps
        // the two apart.
        return engine_.stage.settings.useWheel ? code::kTimeoutWithWheel : code::kWheelUp;
      }

      const bool handled = window_.PumpOneMessage(PumpSleep::kFiveMs);
      // The message may have switched automatic mode or clicking on or off, so whether the player
      // is being waited for is worked out again.
      playerWait.Set(!EndsByItself());
      if (Pending(engine_)) return 0;
      const auto event = static_cast<EventType>(engine_.host.lastEvent);
      // Has to come before Click, which would take the key's click for an answer.
      if (handled && event == EventType::kCharacter) IgnoreKeyClicks();
      // lastEvent keeps its value between messages, so it counts only when this pass handled one.
      if (handled && event == EventType::kMouseMove) {
        if (const auto left = AreaLeft()) return *left;
        Hover(HitTest(engine_, engine_.host.mouseX, engine_.host.mouseY, withText_, &grid_));
        // Headless, each pointer move is one input line with the frame it leads to.
        playerWait.Set(false);
        playerWait.Set(!EndsByItself());
      }
      // Arrow keys move the pointer only while they have no codes of their own.
      if (!settings_.cursor) Navigate();
      if (const auto key = KeyCode()) return *key;
      if (const auto click = Click()) return *click;
      if (handled && event == EventType::kWheel && engine_.stage.settings.useWheel &&
          engine_.host.lastEventValue != 0) {
        StoreElapsed();
        return engine_.host.lastEventValue > 0 ? code::kWheelUp : code::kWheelDown;
      }
      if (waits_.rightClick) {
        waits_.rightClick = false;
        StoreElapsed();
        // Under rgosub the routine runs, and its `return` comes back to this wait's command.
        if (waits_.rightClickRunsRgosub) {
          waits_.rgosubRepeatsCommand = true;
          RunRightClickAction(engine_);
          waits_.rgosubRepeatsCommand = false;
        }
        return code::kRightClick;
      }
      // Hovering over an id in this range answers without a click. HitId gives 0 for nothing,
      // which the positive minimum shuts out.
      if (settings_.hoverMin > 0 && hovered_.Any()) {
        const std::int32_t id = HitId(engine_, hovered_);
        if (id >= settings_.hoverMin && id <= settings_.hoverMax) return id;
      }
      AnimationTick(engine_);
    }
  }

  // In text mode the automatic mode and automatic clicking end the wait by themselves.
  bool EndsByItself() const { return textOnly_ && (waits_.autoMode || waits_.autoClick); }

  bool EndedByMode() {
    // Automatic clicking is checked first, so while it is on only its time counts and skip mode
    // does not shorten the wait.
    if (waits_.autoClick)
      return clock_.NowMs() - start_ >= static_cast<std::uint32_t>(waits_.autoClickTime);
    if (waits_.skipMode || SkipKeyHeld(engine_)) return true;
    return waits_.autoMode && AutoModeEndReached(engine_, start_);
  }

  // Space and Enter type a click; while those keys have codes of their own they do not.
  void IgnoreKeyClicks() {
    const int typed = engine_.host.lastEventValue;
    const bool spaceCode = engine_.stage.settings.useEscSpc && !settings_.spaceClicks;
    if ((typed == ' ' && spaceCode) || (typed == '\r' && settings_.enter)) waits_.leftClick = false;
  }

  void StoreElapsed() {
    engine_.buttons.elapsedMs = static_cast<std::int32_t>(clock_.NowMs() - start_);
  }

  std::optional<std::int32_t> AreaLeft() {
    const std::int32_t limit = settings_.areaLimit;
    const int y = engine_.host.mouseY;
    if (!((limit > 0 && y < limit) || (limit < 0 && std::int64_t{y} > -std::int64_t{limit})))
      return std::nullopt;
    if (!engine_.stage.settings.btnNoWindowErase)
      PresentFrame(engine_, engine_.stage.workFrame, WholeScreen(engine_));
    if (HasCustomSelection(engine_) && !selectMode_) NewPage(engine_);
    StoreElapsed();
    return code::kAreaLeft;
  }

  // ShowHover needs both the old and the new hit, so hovered_ is replaced only afterwards.
  void Hover(const ButtonHit& hit) {
    ShowHover(engine_, hovered_, hit, withText_);
    hovered_ = hit;
  }

  void Navigate() {
    const bool up = window_.IsKeyDown(key::kUp), down = window_.IsKeyDown(key::kDown);
    if (!up && !down) {
      // Letting go rewinds the repeat clock, so a fresh press acts at once while a held key steps
      // every 125 ms.
      lastKeyMove_ = clock_.NowMs() - kKeyRepeatMs;
      return;
    }
    if (clock_.NowMs() - lastKeyMove_ < kKeyRepeatMs) return;
    lastKeyMove_ = clock_.NowMs();
    // The step starts from the hovered entry. Only the pointer is moved here; hovered_ changes
    // when Hover handles a mouse move.
    const auto next = NextEntry(engine_, hovered_.entry, up);
    if (!next) return;
    const auto [x, y] = NavigationPoint(engine_, engine_.buttons.table[*next]);
    MovePointer(engine_, x, y);
  }

  // A key that is down: held until it is released (at most 125 ms), typed characters dropped.
  bool Pressed(int keyCode) {
    if (!window_.IsKeyDown(keyCode)) return false;
    const std::uint32_t since = clock_.NowMs();
    // Messages are pumped while waiting so that the release can be noticed; a pending reset or
    // load ends the wait early.
    while (window_.IsKeyDown(keyCode) && clock_.NowMs() - since < kKeyRepeatMs && !Pending(engine_))
      window_.PumpOneMessage(PumpSleep::kFiveMs);
    window_.DiscardPendingEvents(EventType::kCharacter);
    // Space and Enter also make a click, which must not answer the wait a second time.
    waits_.leftClick = false;
    return true;
  }

  // Escape and Space count once they are let go.
  bool Released(int keyCode) {
    if (!window_.IsKeyDown(keyCode)) return false;
    WaitForKeyRelease(engine_, keyCode);
    window_.DiscardPendingEvents(EventType::kCharacter);
    waits_.leftClick = false;
    return true;
  }

  // The order is the priority when several keys are down. Keys whose setting is off are not
  // tested, so they are not held or swallowed either.
  std::optional<std::int32_t> KeyCode() {
    const ButtonWaitSettings& s = settings_;
    // Enter counts only after it has been seen up during this wait, so the press that ended the
    // previous one does not end this one too.
    if (!window_.IsKeyDown(key::kReturn)) enterSeenUp_ = true;
    // The pageUp setting gives a code to Page Up alone; page gives one to both keys.
    if ((s.page || s.pageUp) && Pressed(key::kPageUp)) return code::kPageUp;
    if (s.page && Pressed(key::kPageDown)) return code::kPageDown;
    if (s.insert && Pressed(key::kInsert)) return code::kInsert;
    if (s.zxc) {
      if (Pressed('Z')) return code::kZ;
      if (Pressed('X')) return code::kX;
      if (Pressed('C')) return code::kC;
    }
    if (s.enter && enterSeenUp_ && Pressed(key::kReturn)) return code::kEnter;
    if (s.tab && Pressed(key::kTab)) return code::kTab;
    if (s.function)
      for (int f = 0; f < 12; ++f)
        if (Pressed(key::kF1 + f)) return code::kF1 - f;
    if (s.cursor) {
      if (Pressed(key::kUp)) return code::kUp;
      if (Pressed(key::kRight)) return code::kRight;
      if (Pressed(key::kDown)) return code::kDown;
      if (Pressed(key::kLeft)) return code::kLeft;
    }
    if (engine_.stage.settings.useEscSpc) {
      if (!s.spaceClicks && Released(key::kSpace)) return code::kSpace;
      if (Released(key::kEscape)) {
        // With a target set, Escape over a button only moves the pointer there and the wait goes
        // on. With nothing hovered it ends the wait.
        if (!s.escapeTarget || !hovered_.Any()) return code::kEscape;
        MovePointer(engine_, s.escapeTarget->first, s.escapeTarget->second);
      }
    }
    return std::nullopt;
  }

  // The position is tested afresh rather than taken from hovered_, which may lag behind the
  // pointer. A click on no button ends the wait as well, with 0.
  std::optional<std::int32_t> Click() {
    const bool clicked =
        settings_.buttonDown ? window_.IsKeyDown(key::kLeftButton) : waits_.leftClick;
    if (!clicked) return std::nullopt;
    waits_.leftClick = false;
    const ButtonHit hit =
        HitTest(engine_, engine_.host.mouseX, engine_.host.mouseY, withText_, &grid_);
    if (HasCustomSelection(engine_) && !selectMode_) NewPage(engine_);
    if (hit.link >= 0) engine_.buttons.clicked = ClickedLink{true, engine_.text.links[hit.link]};
    StoreElapsed();
    return HitId(engine_, hit);
  }

  Engine& engine_;
  Waits& waits_;
  Window& window_;
  Clock& clock_;
  const ButtonWaitSettings& settings_;
  // textOnly_ means text mode without a selection; only then may skip and automatic modes end the
  // wait with 0.
  const bool textOnly_, selectMode_;
  bool withText_ = false;
  std::uint32_t start_ = 0, lastKeyMove_ = 0;
  bool skipAtStart_ = false, autoAtStart_ = false;
  bool enterSeenUp_ = false;
  ButtonHit hovered_;
  // Built once in Run and used by both Hover and Click, so it describes the table as it was when
  // the wait began.
  ButtonGrid grid_;
};

// F10 belongs to the wait while the function keys have codes.
class F10Capture {
 public:
  F10Capture(Engine& engine, bool on) : host_(engine.host), kept_(engine.host.captureF10) {
    // Capture already switched on stays on, and the destructor puts back the earlier value, so one
    // capture may stand inside another.
    host_.captureF10 = kept_ || on;
  }
  ~F10Capture() { host_.captureF10 = kept_; }
  F10Capture(const F10Capture&) = delete;
  F10Capture& operator=(const F10Capture&) = delete;

 private:
  Host& host_;
  bool kept_;
};

}  // namespace

// With a reset or load already pending, 0 is returned without touching the display. The result is
// recorded in either case, once the capture of F10 has ended.
std::int32_t ButtonWait(Engine& engine, bool textMode, bool selectMode) {
  std::int32_t result = 0;
  if (!Pending(engine)) {
    F10Capture capture(engine, engine.buttons.wait.function);
    result = Loop(engine, textMode, selectMode).Run(textMode);
  }
  engine.platform.transcript.Record("button", std::to_string(result));
  return result;
}

}  // namespace korv
