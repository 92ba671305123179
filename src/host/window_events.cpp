// The engine's window procedure: window events only record input and set flags; the waits
// and the interpreter act on them.
#include "core/engine.h"
#include "core/messages.h"
#include "host/host.h"

namespace korv {
namespace {

constexpr int kMenuSkip = 40006;

void RecordClick(Engine& engine, const WindowEvent& event) {
  engine.host.lastEventValue = event.x;
  engine.host.mouseY = event.y;
  engine.host.clickX = event.x;
  engine.host.clickY = event.y;
}

// A release while skip or automatic mode runs only stops that mode.
bool StopsSkipOrAuto(Engine& engine) {
  Waits& waits = engine.waits;
  if (!waits.skipMode && !waits.autoMode) return false;
  waits.skipMode = waits.autoMode = false;
  return true;
}

void StoreClickValue(Engine& engine, int value) {
  Traps& traps = engine.traps;
  if (!traps.clickValueArmed) return;
  engine.vars.num[traps.clickValueVariable] = value;
  traps.clickValueArmed = false;
}

void AskToQuit(Engine& engine) {
  Platform& platform = engine.platform;
  platform.window.StopTimer(1);
  const MessageBoxAnswer answer = platform.dialogs.MessageBox(
      Text(Msg::kCaptionQuitConfirm), Text(Msg::kQuitQuestion), MessageBoxKind::kYesNo);
  if (answer != MessageBoxAnswer::kYes) {
    platform.window.StartTimer(1, 30);
    return;
  }
  engine.host.quitting = true;
  engine.waits.skipMode = engine.waits.autoMode = engine.waits.autoClick = false;
  engine.startup.quitRequested = true;
  throw RunStop{RunStop::Reason::kWindowClosed};
}

}  // namespace

void HandleWindowEvent(Engine& engine, const WindowEvent& event) {
  Host& host = engine.host;
  Waits& waits = engine.waits;
  host.lastEvent = static_cast<int>(event.type);
  switch (event.type) {
    case EventType::kCharacter:
      waits.skipMode = false;
      host.lastEventValue = event.character;
      if (event.character == 'n')
        engine.platform.window.PostEvent(
            WindowEvent{.type = EventType::kMenuCommand, .value = kMenuSkip});
      if (event.character == ' ' || event.character == '\r') waits.leftClick = true;
      break;
    case EventType::kMenuCommand:
      // The menu's own commands arrive with the menus; skip is needed by the "n" key now.
      if (event.value == kMenuSkip) waits.skipMode = true;
      break;
    case EventType::kMouseMove:
      host.lastEventValue = event.x;
      host.mouseY = event.y;
      break;
    case EventType::kLeftDown:
    case EventType::kRightDown:
      RecordClick(engine, event);
      break;
    case EventType::kLeftUp:
      if (StopsSkipOrAuto(engine)) break;
      waits.leftClick = true;
      StoreClickValue(engine, 1);
      RecordClick(engine, event);
      break;
    case EventType::kRightUp:
      if (StopsSkipOrAuto(engine)) break;
      waits.rightClick = true;
      StoreClickValue(engine, -1);
      RecordClick(engine, event);
      break;
    case EventType::kWheel:
      host.lastEventValue = event.value;
      break;
    case EventType::kClose:
      AskToQuit(engine);
      break;
    case EventType::kKeyDown:
    case EventType::kKeyUp:
    case EventType::kTimer:
      break;
  }
}

}  // namespace korv
