// The window state of the host and the engine's window procedure.
#pragma once

#include <span>

#include "core/settings.h"

namespace korv {

struct Engine;
struct WindowEvent;
struct CommandEntry;

struct Host {
  bool fullScreen = false;
  bool menuHidden = false;        // full screen: the menu bar is detached for now
  bool menuDeleted = false;       // deletemenu: no menu bar in either mode
  bool suppressRecentre = false;  // the engine itself is changing the display mode
  bool captureF10 = false;        // the function-key handling withholds F10
  int lastEvent = -1;
  int lastEventValue = 0;
  int mouseX = 0, mouseY = 0;
  int clickX = -1, clickY = -1;
  bool quitting = false;
  HostSettings settings;
};

// Menu command identifiers the window itself sends or acts on.
namespace menu {
inline constexpr int kEnd = 40001, kFull = 40002, kWindow = 40003, kDefaultFont = 40004,
                     kSkip = 40006, kClickPage = 40007, kClickDef = 40008, kTextSlow = 40014,
                     kTextMiddle = 40015, kTextFast = 40016, kWaveOn = 40017, kWaveOff = 40018,
                     kAuto = 40019, kCdOn = 40021, kCdOff = 40022, kKidokuOn = 40025,
                     kKidokuOff = 40026, kReset = 40028, kToggleFullScreen = 40029;
}  // namespace menu

// Records what a window event means for the engine (flags, positions, posted commands).
void HandleWindowEvent(Engine& engine, const WindowEvent& event);

// Display modes: full screen over the whole monitor, or the centred window.
void EnterFullScreen(Engine& engine);
void EnterWindowMode(Engine& engine);
void MinimizeWindow(Engine& engine);

// Everything the end of a run does, in order, once the window is to go.
void ShutDownInOrder(Engine& engine);

extern const std::span<const CommandEntry> kHostCommands;

}  // namespace korv
