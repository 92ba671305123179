// The system actions (the right-click menu and systemcall) and the in-picture questions.
#pragma once

#include <span>
#include <string_view>

#include "menus/menus_state.h"

namespace korv {

struct Engine;
struct CommandEntry;

// Runs a system action by its code, or with action::kRightClick what the right-click mode
// says. A load it chose has been carried out; a reset is left in resetAfterWait.
void SystemAction(Engine& engine, int code);

// The Yes/No question drawn in the picture: 1 Yes, 0 No, −1 cancelled or ended by a reset.
int ConfirmInPicture(Engine& engine, std::string_view question);

// The menu's VERSION: the versionstr lines in a message box "版本情报"; with the debug marker
// file, two number dialogs set a numeric variable.
void ShowVersion(Engine& engine);

// The definition-block pass's start: the right-click mode back to hiding the window.
void ResetMenuSettings(Engine& engine);

extern const std::span<const CommandEntry> kMenusCommands;

}  // namespace korv
