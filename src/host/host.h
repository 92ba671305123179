// The window state of the host and the engine's window procedure.
#pragma once

namespace korv {

struct Engine;
struct WindowEvent;

struct Host {
  bool fullScreen = false;
  bool menuDeleted = false;
  int lastEvent = -1;
  int lastEventValue = 0;
  int mouseY = 0;
  int clickX = -1, clickY = -1;
  bool quitting = false;
};

// Records what a window event means for the engine (flags, positions, posted commands).
void HandleWindowEvent(Engine& engine, const WindowEvent& event);

}  // namespace korv
