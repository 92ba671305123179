// The engine's window procedure, the display modes and the end of a run.
#pragma once

#include <span>

#include "host/host_state.h"

namespace korv {

struct Engine;
struct WindowEvent;
struct CommandEntry;

// Records what a window event means for the engine (flags, positions, posted commands).
void HandleWindowEvent(Engine& engine, const WindowEvent& event);

// Display modes: full screen over the whole monitor, or the centred window.
void EnterFullScreen(Engine& engine);
void EnterWindowMode(Engine& engine);
void MinimizeWindow(Engine& engine);

// Everything the end of a run does, in order, once the window is to go.
void ShutDownInOrder(Engine& engine);

extern const std::span<const CommandEntry> kHostCommands;

// The start values of the settings each definition-block pass restores.
void ResetHostSettings(Engine& engine);
}  // namespace korv
