// The engine's window procedure: window events only record input and set flags; the waits
// and the interpreter act on them.
#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "host/host.h"
#include "menus/debug_window.h"
#include "menus/dialogs.h"
#include "menus/menu_bar.h"
#include "menus/menus.h"
#include "movie/movie.h"
#include "platform/platform.h"
#include "script/messages.h"
#include "text/waits.h"

namespace korv {
namespace {

// In full screen the menu bar is attached while the pointer is this close to the top.
constexpr int kMenuZoneHeight = 20;

// Used for presses and releases alike, so the click position is that of the latest of them. Only x
// goes into lastEventValue.
void RecordClick(Engine& engine, const WindowEvent& event) {
  engine.host.lastEventValue = event.x;
  engine.host.mouseX = event.x;
  engine.host.mouseY = event.y;
  engine.host.clickX = event.x;
  engine.host.clickY = event.y;
}

// A release while skip or automatic mode runs only stops that mode.
bool StopsSkipOrAuto(Engine& engine) {
  Waits& waits = engine.waits;
  if (!waits.skipMode && !waits.autoMode) return false;
  // Both modes are stopped whichever was running. On true the caller drops the release entirely:
  // no click flag, no stored value, no recorded position.
  SetSkipMode(engine, false);
  SetAutoMode(engine, false);
  return true;
}

// Works once per arming: the first click that counts writes 1 for left or -1 for right into the
// chosen variable, and later clicks leave it alone until it is armed again.
void StoreClickValue(Engine& engine, int value) {
  Traps& traps = engine.traps;
  if (!traps.clickValueArmed) return;
  engine.vars.num[traps.clickValueVariable] = value;
  traps.clickValueArmed = false;
}

// Ends the run in order (the shut-down follows where the run stops).
[[noreturn]] void Quit(Engine& engine) {
  // Everything has to be set before the throw, which leaves the event handler and unwinds to where
  // the run is stopped.
  engine.platform.window.StopTimer(1);
  engine.host.quitting = true;
  SetSkipMode(engine, false);
  SetAutoMode(engine, false);
  engine.waits.autoClick = false;
  engine.startup.quitRequested = true;
  // The layer plug-ins are finalised by the shut-down; a playing movie is released with it.
  throw RunStop{RunStop::Reason::kWindowClosed};
}

void AskToQuit(Engine& engine) {
  Platform& platform = engine.platform;
  // The timer rests while the question is open, so neither housekeeping nor movie ticks arrive
  // behind it. Any answer but yes starts it again with the same number and its 30 ms interval.
  platform.window.StopTimer(1);
  const MessageBoxAnswer answer = platform.dialogs.MessageBox(
      Text(Msg::kCaptionQuitConfirm), Text(Msg::kQuitQuestion), MessageBoxKind::kYesNo);
  if (answer != MessageBoxAnswer::kYes) {
    platform.window.StartTimer(1, 30);
    return;
  }
  Quit(engine);
}

void AskToReset(Engine& engine) {
  const MessageBoxAnswer answer = engine.platform.dialogs.MessageBox(
      Text(Msg::kCaptionResetConfirm), Text(Msg::kResetQuestion), MessageBoxKind::kYesNo);
  // Only a request is left here; the reset itself is not done inside the event handler.
  if (answer == MessageBoxAnswer::kYes) engine.waits.resetPending = true;
}

void SetFullScreenMenu(Engine& engine, bool shown) {
  Host& host = engine.host;
  // Mouse moves call this again and again; without the early return each one would switch the bar
  // and repaint the window.
  if (host.menuHidden == !shown) return;
  engine.platform.window.SetMenuBarShown(shown);
  host.menuHidden = !shown;
  RepaintWindow(engine);
}

// In window mode, or once the menu is deleted, pointer and Alt must leave the bar alone.
bool HasMenuInFullScreen(const Engine& engine) {
  return engine.host.fullScreen && !engine.host.menuDeleted;
}

void RunMenuCommand(Engine& engine, int id) {
  // Runs for every identifier, including those the switch below does not handle.
  UpdateMenuBarForCommand(engine, id);
  switch (id) {
    case menu::kSkip: RequestSkipMode(engine); break;
    case menu::kAuto: RequestAutoMode(engine); break;
    case menu::kClickPage:
      // Page-wise clicking is not taken up while automatic clicking is on.
      if (!engine.waits.autoClick) engine.text.clickPageMode = true;
      break;
    case menu::kClickDef: engine.text.clickPageMode = false; break;
    case menu::kKidokuOn:
    case menu::kKidokuOff: engine.waits.readOnlySkip = id == menu::kKidokuOn; break;
    case menu::kReset: AskToReset(engine); break;
    case menu::kVersion: ShowVersion(engine); break;
    case menu::kTextSlow:
    case menu::kTextMiddle:
    // Relies on the three identifiers being consecutive: 40014 gives 0, 40015 gives 1 and 40016
    // gives 2.
    case menu::kTextFast: engine.text.settings.speedChoice = id - menu::kTextSlow; break;
    case menu::kWaveOn:
    case menu::kWaveOff: engine.sound.wavesOff = id == menu::kWaveOff; break;
    case menu::kCdOn:
      // The flag is cleared before playing starts. A negative track number means there is none to
      // take up again.
      engine.sound.cdAudioOff = false;
      if (engine.sound.cdTrack >= 0) PlayCdTrack(engine, engine.sound.cdTrack, engine.sound.cdLoop);
      break;
    case menu::kCdOff:
      StopCd(engine);
      engine.sound.cdAudioOff = true;
      break;
    case menu::kFull: EnterFullScreen(engine); break;
    case menu::kWindow: EnterWindowMode(engine); break;
    case menu::kToggleFullScreen:
      // Turns the toggle into one of the two definite commands, which then passes through here as
      // a menu choice of its own, menu bar update included.
      engine.platform.window.PostEvent(
          WindowEvent{.type = EventType::kMenuCommand,
                      .value = engine.host.fullScreen ? menu::kWindow : menu::kFull});
      break;
    case menu::kEnd:
      // Takes the same way as closing the window, so the question in AskToQuit comes up here too.
      engine.platform.window.PostEvent(WindowEvent{.type = EventType::kClose});
      break;
    case menu::kCdDrive: ShowCdDriveDialog(engine); break;
    case menu::kVolume: ShowVolumeDialog(engine); break;
    case menu::kTextSpeed: ShowTextSpeedDialog(engine); break;
    case menu::kAutoSpeed: ShowAutoSpeedDialog(engine); break;
    default: break;
  }
}

}  // namespace

// Notes the event's type first, whatever it is, and then mostly sets flags that the waits look at
// later. Closing can leave by an exception from Quit, so code after a call is not certain to run.
void HandleWindowEvent(Engine& engine, const WindowEvent& event) {
  Host& host = engine.host;
  Waits& waits = engine.waits;
  host.lastEvent = static_cast<int>(event.type);
  switch (event.type) {
    case EventType::kCharacter:
      // Any typed character ends skipping; 'n' then asks for it anew through a posted command.
      SetSkipMode(engine, false);
      host.lastEventValue = event.character;
      if (event.character == 'n')
        engine.platform.window.PostEvent(
            WindowEvent{.type = EventType::kMenuCommand, .value = menu::kSkip});
      // Space and Return count as a left click for the waits, but they record no position and
      // store no click value.
      if (event.character == ' ' || event.character == '\r') waits.leftClick = true;
      // Only an author's game, in its plain script files, opens the debug window so.
      if (event.character == 'd' && engine.script.buffer.fromPlainFiles) OpenDebugWindow(engine);
      break;
    case EventType::kMenuCommand: RunMenuCommand(engine, event.value); break;
    case EventType::kMouseMove:
      host.lastEventValue = event.x;
      host.mouseX = event.x;
      host.mouseY = event.y;
      // The bar shows for y up to 19 and goes again from 20 on.
      if (HasMenuInFullScreen(engine)) SetFullScreenMenu(engine, event.y < kMenuZoneHeight);
      break;
    case EventType::kLeftDown:
    case EventType::kRightDown:
      // A click cuts off what --self-voicing is still saying.
      if (engine.platform.speech) engine.platform.speech->Stop();
      RecordClick(engine, event);
      break;
    case EventType::kLeftUp:
      // Tested before anything is recorded, so the click that ends skipping does not also advance
      // the text.
      if (StopsSkipOrAuto(engine)) break;
      waits.leftClick = true;
      OnLeftClick(engine);
      StoreClickValue(engine, 1);
      RecordClick(engine, event);
      break;
    case EventType::kRightUp:
      if (StopsSkipOrAuto(engine)) break;
      waits.rightClick = true;
      StoreClickValue(engine, -1);
      RecordClick(engine, event);
      break;
    case EventType::kWheel: host.lastEventValue = event.value; break;
    case EventType::kClose: AskToQuit(engine); break;
    // Needs no break, because Quit never returns.
    case EventType::kQuit: Quit(engine);
    case EventType::kKeyUp:
      // Alt brings the bar up without the pointer; the next mouse move below the top zone takes it
      // away again.
      if (event.key == key::kAlt && HasMenuInFullScreen(engine) && host.menuHidden)
        SetFullScreenMenu(engine, true);
      break;
    case EventType::kRestored:
      // Back from the taskbar while full screen was on: enter it again.
      if (host.fullScreen) {
        // EnterFullScreen returns at once while this flag is set, so it must be cleared before the
        // posted command arrives.
        host.fullScreen = false;
        engine.platform.window.PostEvent(
            WindowEvent{.type = EventType::kMenuCommand, .value = menu::kFull});
      }
      break;
    case EventType::kDisplayChange:
      // Left alone while the engine is switching modes itself, as EnterWindowMode does its own
      // centring.
      if (!host.suppressRecentre && !host.fullScreen) engine.platform.window.Recentre();
      break;
    case EventType::kTimer:
      OnHousekeepingTick(engine);
      OnMovieTick(engine);
      break;
    // A key press leaves only its type in lastEvent; keys act through the character and key-up
    // events.
    case EventType::kKeyDown: break;
  }
}

}  // namespace korv
