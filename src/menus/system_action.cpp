// SystemAction: what a right click in a wait, the right-click menu and systemcall do — the
// lookback, hiding the window, the slot screens, reset, skip, the end of the game.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/stage.h"
#include "menus/dialogs.h"
#include "menus/menu_bar.h"
#include "menus/menus.h"
#include "menus/picture_choice.h"
#include "saves/saves.h"
#include "script/labels.h"
#include "script/messages.h"
#include "text/cell_drawing.h"
#include "text/lookback.h"
#include "text/message_window.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

constexpr const char* kActionNames[] = {"lookback",  "windowerase", "load",    "save",
                                        "reset",     "skip",        "savedlg", "loaddlg",
                                        "lookback2", "resetdlg",    "end"};

void RecordAction(Engine& engine, int code) {
  if (code >= 0 && code < static_cast<int>(std::size(kActionNames)))
    engine.platform.transcript.Record("action", kActionNames[code]);
}

// The system actions do not nest: a right click inside one belongs to what it shows.
class ActionScope {
 public:
  explicit ActionScope(Waits& waits) : waits_(waits) { waits_.inSystemAction = true; }
  ~ActionScope() { waits_.inSystemAction = false; }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  Waits& waits_;
};

// The page's text as it was before the action drew over the picture.
struct KeptText {
  explicit KeptText(MessageWindow& w)
      : layer((FlushTextLayer(w), w.textLayer)),
        coverage(w.coverage),
        extent(w.textExtent),
        visible(w.visible) {}
  void Restore(MessageWindow& w) const {
    ClearHeldGlyphs(w);
    w.textLayerWritten = true;
    w.textLayer = layer;
    w.coverage = coverage;
    w.textExtent = extent;
    w.visible = visible;
  }
  Surface layer;
  std::vector<std::uint8_t> coverage;
  std::optional<Rect> extent;
  bool visible;
};

// The picture as it was, whole, from then on (the lookback shows over it).
void ComposeAndShow(Engine& engine) {
  engine.text.menuWindowShown = false;
  engine.stage.menuScreenShown = false;
  AddDirtyScreen(engine);
  ComposeFrame(engine);
  RunWindowEffect(engine, WholeScreen(engine));
  ClearDirty(engine);
}

void RequestReset(Engine& engine) {
  StopAllSound(engine, true);
  engine.waits.resetAfterWait = true;
}

// The end of the game runs the window's own quit: everything the end of a run does, in order.
[[noreturn]] void EndGame(Engine& engine) {
  Window& window = engine.platform.window;
  window.DiscardPendingEvents(EventType::kLeftUp);
  window.PostEvent(WindowEvent{.type = EventType::kQuit});
  for (;;) window.PumpOneMessage(PumpSleep::kNone);
}

// The right-click menu centred in the picture: the chosen item's action, −1 when cancelled.
int ShowRightClickMenu(Engine& engine) {
  const std::vector<RightClickItem>& entries = engine.menus.rightClickItems;
  const MenuWindowSettings& menu = engine.text.menuWindow;
  const int count = static_cast<int>(entries.size());
  std::size_t widest = 0;
  std::string record;
  for (const RightClickItem& entry : entries) {
    widest = std::max(widest, entry.label.size());
    record += (record.empty() ? "" : " | ") + entry.label;
  }
  const int x = ScreenWidth(engine) / 2 - static_cast<int>(widest) * menu.pitchX / 4;
  const int y = ScreenHeight(engine) / 2 - count * menu.pitchY / 2;
  const int width = static_cast<int>((widest + 1) / 2) * menu.pitchX;
  std::vector<PictureItem> items;
  for (int i = 0; i < count; ++i)
    items.push_back(PictureItem{entries[i].label, x, y + i * menu.pitchY, width});
  engine.platform.transcript.Record("rmenu", record);
  PlayMenuVoice(engine, kMenuOpenVoice);
  const int picked = PickInPicture(engine, items, false);
  return picked < 0 ? -1 : entries[picked].action;
}

// The slot screen, the question, then the load or the save. False when cancelled.
bool ChooseSlot(Engine& engine, bool saving) {
  for (;;) {
    ClearTextLayer(engine);
    engine.text.menuWindowShown = false;
    const SlotChoice choice = ShowSlotMenu(engine, saving);
    if (choice.index < 0) return false;
    const int answer = ConfirmInPicture(
        engine, Format(saving ? Msg::kConfirmSave : Msg::kConfirmLoad, choice.caption));
    if (answer == 1) {
      engine.stage.menuScreenShown = false;  // the slot keeps, or brings back, the whole picture
      if (saving)
        WriteSaveSlot(engine, choice.index + 1);
      else
        LoadSaveSlot(engine, choice.index + 1);
      return true;
    }
    if (WaitMustEnd(engine)) return true;
  }
}

bool AskBox(Engine& engine, Msg caption, Msg question) {
  return engine.platform.dialogs.MessageBox(Text(caption), Text(question),
                                            MessageBoxKind::kYesNo) == MessageBoxAnswer::kYes;
}

// The actions drawn in the picture: from the right-click menu (code −1) until one is done,
// or the one code systemcall gave.
void RunPictureAction(Engine& engine, int code) {
  MessageWindow& w = engine.text;
  const bool fromMenu = code < 0;
  const KeptText kept(w);
  MenuWindowScope menuMode(engine);
  for (;;) {
    w.visible = false;
    w.menuWindowShown = false;
    int chosen = code;
    if (fromMenu) {
      ClearTextLayer(engine);
      chosen = ShowRightClickMenu(engine);
      if (chosen < 0) {
        kept.Restore(w);
        ComposeAndShow(engine);
        return;
      }
    }
    RecordAction(engine, chosen);
    switch (chosen) {
      case action::kLookback:
        if (fromMenu) kept.Restore(w);
        ComposeAndShow(engine);
        if (Lookback(engine) == 0) ComposeAndShow(engine);
        return;
      case action::kWindowErase:
        kept.Restore(w);
        if (!fromMenu) w.visible = true;
        ComposeAndShow(engine);
        if (w.visible) EraseWindowUntilClick(engine);
        return;
      case action::kLoad:
      case action::kSave:
        if (!ChooseSlot(engine, chosen == action::kSave) || chosen == action::kSave) {
          kept.Restore(w);
          ComposeAndShow(engine);
        }
        return;
      case action::kReset:
      case action::kEnd: {
        ClearTextLayer(engine);
        const int answer = ConfirmInPicture(
            engine, Text(chosen == action::kReset ? Msg::kConfirmRestart : Msg::kConfirmLeave));
        if (answer == 1) {
          if (chosen == action::kEnd) EndGame(engine);
          RequestReset(engine);
          return;
        }
        if (fromMenu && !WaitMustEnd(engine)) continue;
        kept.Restore(w);
        ComposeAndShow(engine);
        return;
      }
      case action::kSkip:
        engine.platform.window.PostEvent(
            WindowEvent{.type = EventType::kMenuCommand, .value = menu::kSkip});
        kept.Restore(w);
        ComposeAndShow(engine);
        return;
      case action::kSaveDialog:
      case action::kLoadDialog:
        kept.Restore(w);
        ComposeAndShow(engine);
        ShowSaveLoadDialog(engine, chosen == action::kSaveDialog);
        return;
      case action::kResetDialog:
        kept.Restore(w);
        ComposeAndShow(engine);
        if (AskBox(engine, Msg::kCaptionBackToTitle, Msg::kBackToTitleQuestion))
          RequestReset(engine);
        return;
      default:
        NewPage(engine);
        w.visible = false;
        w.drawInComposition = false;
        ComposeAndShow(engine);
        return;
    }
  }
}

}  // namespace

void SystemAction(Engine& engine, int code) {
  Waits& waits = engine.waits;
  const RightClickMode mode =
      waits.rightClickRunsRgosub ? RightClickMode::kGosub : waits.rightClickMode;
  if (waits.inSystemAction) return;
  if (code == action::kRightClick &&
      (mode == RightClickMode::kOff || !engine.host.settings.rightClickOn))
    return;
  ActionScope scope(waits);
  switch (mode) {
    case RightClickMode::kGosub:
      // The wait ends and the routine runs; its `return` repeats the wait.
      if (code != action::kRightClick) return;
      waits.waitInterrupted = true;
      PushReturn(engine,
                 waits.rgosubRepeatsCommand ? engine.script.commandStart : engine.script.cursor,
                 Msg::kRgosubOverflow);
      JumpToLabel(engine, engine.hooks.rgosub.label);
      return;
    case RightClickMode::kLookback:
      RecordAction(engine, action::kLookback);
      Lookback(engine);
      return;
    case RightClickMode::kErase:
      if (code == action::kRightClick) {
        if (!engine.text.visible) return;
        RecordAction(engine, action::kWindowErase);
        EraseWindowUntilClick(engine);
        return;
      }
      break;
    case RightClickMode::kOff:
    case RightClickMode::kMenu: break;
  }
  RunPictureAction(engine, code);
}

void ResetMenuSettings(Engine& engine) {
  engine.waits.rightClickMode = RightClickMode::kErase;
  engine.menus.rightClickItems.clear();
  StartMenuBarPass(engine);
}

}  // namespace korv
