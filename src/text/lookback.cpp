// The lookback screen: earlier pages laid out again in the message window, paged with the
// wheel, the arrow and page keys, and two buttons (pictures or sprites).
#include "text/lookback.h"

#include <cstring>
#include <string>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/blit.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "text/message_window.h"
#include "text/wait_support.h"

namespace korv {
namespace {

// Runs a modal loop: Run shows the newest page, then takes events, held keys and clicks until one
// of them closes the screen or the wait must end. n_ counts pages back from the newest, and hover_
// is both the button under the mouse and the step a click hands to Turn. ShowPage recomposes the
// window without its text, lays the logged page into displayFrame, saves what lies under the
// picture buttons and then draws them. The saved areas must hold the page's text but no button, so
// that order matters. Leave brings back the normal message window.
constexpr std::uint32_t kKeyRepeatMs = 125;
constexpr int kNothingToShowVoice = 4;  // of the menuselectvoice sounds

// A copy of a screen rectangle, to draw a button afresh over what lay under it.
struct SavedArea {
  int x = 0, y = 0;
  Surface pixels;
};

// An empty size or a frame without pixels leaves the area empty, and RestoreArea and DrawButtons
// then skip it. Pixels outside the frame are passed over, so the rectangle may reach beyond the
// screen.
void SaveArea(const Surface& frame, SavedArea& area, int x, int y, int w, int h) {
  area.x = x;
  area.y = y;
  EmptySurface(area.pixels);
  if (w <= 0 || h <= 0 || !frame.HasPixels()) return;
  if (!MakeBlankSurface(area.pixels, w, h)) return;
  for (int row = 0; row < h; ++row) {
    const int sy = y + row;
    if (sy < 0 || sy >= frame.height) continue;
    for (int col = 0; col < w; ++col) {
      const int sx = x + col;
      if (sx < 0 || sx >= frame.width) continue;
      std::memcpy(area.pixels.RowFromTop(row) + col * 3, frame.RowFromTop(sy) + sx * 3, 3);
    }
  }
}

// The copy is blitted like any sprite, so its mode, cell count, cell and alpha are set first to
// make it land as one plain, whole picture.
void RestoreArea(Surface& frame, SavedArea& area) {
  if (!area.pixels.HasPixels()) return;
  area.pixels.transparency = TransparencyMode::kCopy;
  area.pixels.cellCount = 1;
  area.pixels.cell = 0;
  area.pixels.alpha = -1;
  BlitSprite(area.pixels, frame, std::nullopt, area.x, area.y);
}

Rect AreaRect(const SavedArea& area) {
  return Rect{area.x, area.y, area.x + area.pixels.width, area.y + area.pixels.height};
}

class LookbackScreen {
 public:
  explicit LookbackScreen(Engine& engine)
      : engine_(engine), w_(engine.text), look_(engine.log.look) {}

  // Returns 1 after a normal close through Leave, 0 when WaitMustEnd stops the loop.
  int Run() {
    Waits& waits = engine_.waits;
    Window& window = engine_.platform.window;
    // Clicks left over from before the call are dropped, since they could close the screen on the
    // first pass.
    waits.leftClick = waits.rightClick = false;
    // Must be set before the first ShowPage: DrawMessageWindow leaves out the current page's text
    // while it is set.
    w_.lookbackActive = true;
    ShowPage(true);
    PlayerWaitScope playerWait(engine_);
    for (;;) {
      // This way out skips Leave: the flag and the sprites are put back, but nothing is composed
      // or shown.
      if (WaitMustEnd(engine_)) {
        w_.lookbackActive = false;
        HideSprites(false);
        return 0;
      }
      if (window.PumpOneMessage(PumpSleep::kFiveMs) && !HandleEvent()) break;
      if (!HandleKeys()) break;
      if (waits.leftClick) {
        waits.leftClick = false;
        // A click beside the buttons closes the screen; over a button, hover_ is already the step,
        // +1 for older and -1 for newer.
        if (hover_ == 0) break;
        Turn(hover_);
      }
      if (waits.rightClick || window.IsKeyDown(key::kEscape)) {
        // Waits until Escape is up, so that the same press is not read again by whatever runs
        // after the lookback.
        WaitForKeyRelease(engine_, key::kEscape);
        waits.rightClick = false;
        break;
      }
    }
    Leave();
    return 1;
  }

 private:
  int PageCount() const { return static_cast<int>(engine_.log.pages.size()); }
  // With 5 pages, n_ runs from 1 (newest) to 5 (oldest).
  bool OlderExists() const { return n_ < PageCount(); }
  bool NewerExists() const { return n_ > 1; }

  // False when the event closes the lookback.
  bool HandleEvent() {
    const Host& host = engine_.host;
    if (host.lastEvent == static_cast<int>(EventType::kMouseMove)) {
      const int hover = HoverAt(host.mouseX, host.mouseY);
      // Redraws on a change of button, not on each mouse move.
      if (hover != hover_) {
        hover_ = hover;
        DrawButtons();
      }
    } else if (host.lastEvent == static_cast<int>(EventType::kWheel)) {
      // Wheel up stops quietly at the oldest page, while wheel down on the newest page closes the
      // screen.
      if (host.lastEventValue > 0) {
        if (OlderExists()) Turn(+1);
      } else {
        if (!NewerExists()) return false;
        Turn(-1);
      }
    }
    return true;
  }

  // The arrow and page keys repeat every 125 ms while held; a fresh press acts at once.
  bool HandleKeys() {
    Window& window = engine_.platform.window;
    const bool down = window.IsKeyDown(key::kDown) || window.IsKeyDown(key::kPageDown);
    const bool up = window.IsKeyDown(key::kUp) || window.IsKeyDown(key::kPageUp);
    if (!down && !up) {
      // Letting go disarms the repeat, so the next press need not wait out the 125 ms.
      repeatArmed_ = false;
      return true;
    }
    const std::uint32_t now = engine_.platform.clock.NowMs();
    // The unsigned difference stays right when the 32-bit clock wraps: from 4294967286 to 20 gives
    // 30 ms.
    if (repeatArmed_ && now - lastRepeat_ < kKeyRepeatMs) return true;
    repeatArmed_ = true;
    lastRepeat_ = now;
    // Down wins when both directions are held. As with the wheel, going past the newest page
    // closes the screen and going past the oldest does nothing.
    if (down) {
      if (!NewerExists()) return false;
      Turn(-1);
    } else if (OlderExists()) {
      Turn(+1);
    }
    return true;
  }

  // A step outside 1..PageCount() is ignored, which keeps the page index in ShowPage valid even if
  // hover_ is out of date.
  void Turn(int by) {
    const int next = n_ + by;
    if (next < 1 || next > PageCount()) return;
    n_ = next;
    if (!look_.pageTurnVoice.empty()) PlaySystemSound(engine_, look_.pageTurnVoice, false);
    ShowPage(false);
    // Each page shown is a fresh state for the player (headless: a frame and the next line).
    Window& window = engine_.platform.window;
    window.EndPlayerWait();
    FlushHeldPresents(engine_);
    window.BeginPlayerWait();
  }

  // The first page hides the old window and brings the new one in with the window effect; later
  // pages are redrawn at once.
  void ShowPage(bool first) {
    if (first) {
      HideMessageWindow(engine_);
      // HideMessageWindow clears this flag when it hides the window, so it has to be set again
      // before the redraw.
      w_.drawInComposition = true;
      RedrawMessageWindow(engine_, true);
    } else {
      RedrawMessageWindow(engine_, false);
    }
    engine_.platform.transcript.Record("lookback", std::to_string(n_));
    // The log keeps the newest page last: with 5 pages, n_ = 1 reads index 4 and n_ = 5 reads
    // index 0.
    DrawLookbackPage(engine_, engine_.log.pages[PageCount() - n_], look_.colour);
    // Saved after the text and before the buttons; otherwise RestoreArea would wipe text or bring
    // back an old highlight.
    SaveButtonAreas();
    DrawButtons();
    // A mouse move at the unchanged position makes HandleEvent work out the hover again, since the
    // button under the mouse may have come or gone with the page.
    if (!engine_.stage.settings.modeVelin)
      engine_.platform.window.PostEvent(WindowEvent{
          .type = EventType::kMouseMove, .x = engine_.host.mouseX, .y = engine_.host.mouseY});
  }

  void SaveButtonAreas() {
    if (engine_.text.settings.lookbackSprites) return;
    // The highlighted up picture sets the size of both areas, so a larger picture would draw
    // outside what RestoreArea puts back. With winX2 = 600 and a width of 40, both start at x =
    // 560.
    const Surface& up = look_.buttons[kUpHighlighted];
    const int width = up.VisibleCellWidth(), height = up.height;
    const Surface& frame = engine_.stage.displayFrame;
    SaveArea(frame, upArea_, w_.winX2 - width, w_.winY1, width, height);
    SaveArea(frame, downArea_, w_.winX2 - width, w_.winY2 - height, width, height);
  }

  void DrawButtons() {
    if (engine_.text.settings.lookbackSprites) return DrawSpriteButtons();
    Surface& frame = engine_.stage.displayFrame;
    // Both areas are put back first, which removes a button whose direction has run out and any
    // earlier highlight.
    RestoreArea(frame, upArea_);
    RestoreArea(frame, downArea_);
    auto draw = [&](Surface& picture, const SavedArea& area) {
      if (picture.HasPixels()) BlitSprite(picture, frame, std::nullopt, area.x, area.y);
    };
    if (OlderExists()) draw(look_.buttons[hover_ == 1 ? kUpHighlighted : kUpNormal], upArea_);
    if (NewerExists())
      draw(look_.buttons[hover_ == -1 ? kDownHighlighted : kDownNormal], downArea_);
    // Presented even if no button was drawn, so that a removed one also disappears from the
    // screen.
    if (upArea_.pixels.HasPixels()) PresentFrame(engine_, frame, AreaRect(upArea_));
    if (downArea_.pixels.HasPixels()) PresentFrame(engine_, frame, AreaRect(downArea_));
  }

  SpriteSlot* ButtonSprite(bool upButton) {
    const TextSettings& settings = engine_.text.settings;
    const int number = upButton ? settings.lookbackUpSprite : settings.lookbackDownSprite;
    // A number outside the sprite table means there is no such button, and the callers skip a null
    // slot.
    if (number < 0 || number >= kSpriteCount) return nullptr;
    return &engine_.stage.sprites[number];
  }

  void DrawSpriteButtons() {
    for (bool upButton : {true, false}) {
      SpriteSlot* slot = ButtonSprite(upButton);
      if (slot == nullptr) continue;
      // Marked dirty before and after the change, so that the area covers both the old and the new
      // look of the sprite.
      AddSpriteDirty(engine_, upButton ? engine_.text.settings.lookbackUpSprite
                                       : engine_.text.settings.lookbackDownSprite);
      slot->visible = upButton ? OlderExists() : NewerExists();
      slot->surface.cell = hover_ == (upButton ? 1 : -1) ? 1 : 0;
      AddSpriteDirty(engine_, upButton ? engine_.text.settings.lookbackUpSprite
                                       : engine_.text.settings.lookbackDownSprite);
    }
    if (DirtyIsEmpty(engine_)) return;
    const Rect dirty = DirtyArea(engine_);
    ComposeFrame(engine_, dirty);
    RunEffect(engine_, 1, 0, std::nullopt, dirty, true);
  }

  // +1 over the up button, −1 over the down button, 0 elsewhere.
  int HoverAt(int x, int y) {
    if (engine_.text.settings.lookbackSprites) {
      auto inside = [&](bool upButton) {
        SpriteSlot* slot = ButtonSprite(upButton);
        if (slot == nullptr || !slot->surface.HasPixels()) return false;
        const int width = slot->surface.VisibleCellWidth(), height = slot->surface.height;
        // The left and top edges count as inside, the right and bottom ones do not.
        return x >= slot->x && x < slot->x + width && y >= slot->y && y < slot->y + height;
      };
      if (OlderExists() && inside(true)) return 1;
      if (NewerExists() && inside(false)) return -1;
      return 0;
    }
    const Surface& upNormal = look_.buttons[kUpNormal];
    const Surface& downNormal = look_.buttons[kDownNormal];
    // Here both edges are left out: with winX2 = 600 and a width of 40, x from 561 to 599 is
    // inside.
    const bool inColumn = w_.winX2 - upNormal.VisibleCellWidth() < x && x < w_.winX2;
    if (OlderExists() && inColumn && w_.winY1 < y && y < w_.winY1 + upNormal.height) return 1;
    if (NewerExists() && inColumn && w_.winY2 - downNormal.height < y && y < w_.winY2) return -1;
    return 0;
  }

  void HideSprites(bool compose) {
    if (!engine_.text.settings.lookbackSprites) return;
    for (bool upButton : {true, false}) {
      SpriteSlot* slot = ButtonSprite(upButton);
      if (slot == nullptr || !slot->visible) continue;
      AddSpriteDirty(engine_, upButton ? engine_.text.settings.lookbackUpSprite
                                       : engine_.text.settings.lookbackDownSprite);
      slot->visible = false;
    }
    // With compose set, the dirty areas are left for the caller to compose, as Leave does;
    // otherwise they are dropped.
    if (!compose) ClearDirty(engine_);
  }

  void Leave() {
    engine_.platform.transcript.Record("lookback", "end");
    // Cleared before the screen is composed, so that DrawMessageWindow lays the current page's
    // text again.
    w_.lookbackActive = false;
    HideMessageWindow(engine_);
    HideSprites(true);
    // Set after HideMessageWindow, which may have cleared it, so that the window is part of the
    // full composition below.
    w_.drawInComposition = true;
    AddDirtyScreen(engine_);
    ComposeFrame(engine_);
    RunWindowEffect(engine_, WholeScreen(engine_));
    ClearDirty(engine_);
  }

  Engine& engine_;
  MessageWindow& w_;
  LookbackLook& look_;
  int n_ = 1;
  int hover_ = 0;
  bool repeatArmed_ = false;
  // Has a meaning only while repeatArmed_ is true.
  std::uint32_t lastRepeat_ = 0;
  SavedArea upArea_, downArea_;
};

}  // namespace

int Lookback(Engine& engine) {
  // Run needs at least one page, because ShowPage indexes the log without a check of its own.
  if (engine.log.pages.empty()) {
    const std::string& sound = engine.host.settings.menuSelectVoices[kNothingToShowVoice];
    if (!sound.empty()) PlaySystemSound(engine, sound, false);
    return 0;
  }
  return LookbackScreen(engine).Run();
}

}  // namespace korv
