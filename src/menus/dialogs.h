// The engine's dialogs: the text and number input with its checks, the settings dialogs the
// menu opens, and the save/load dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korv {

struct Engine;

struct InputRequest {
  bool number = false;  // the number dialog: an optional "-" and 1 to 10 digits
  std::string prompt;
  std::string defaultText;  // the result when the dialog is closed; without one closing is refused
  int maximumBytes = 0;     // code page 936 bytes; 0 or less: no limit
  bool fullWidthOnly = false;
  bool sized = false;
  int dialogWidth = 0, dialogHeight = 0, fieldWidth = 0, fieldHeight = 0;  // points
  bool closable = false;  // closing gives nothing instead of the default (the debug form)
};

// Asks until the player confirms a text that passes the checks (each failure is a message
// box, and the dialog comes back with what was typed). Nothing only for a closable request.
std::optional<std::string> AskInput(Engine& engine, const InputRequest& request);

// The number a number dialog accepted (within 32 bits), or nothing.
std::optional<std::int32_t> ParseInputNumber(const std::string& text);

// Every character a double-byte one.
bool AllFullWidth(const std::string& text);

// The menu's dialogs.
void ShowTextSpeedDialog(Engine& engine);
void ShowAutoSpeedDialog(Engine& engine);
void ShowVolumeDialog(Engine& engine);
void ShowCdDriveDialog(Engine& engine);
// VERSION when the debug marker file was there at start: a variable's number, then its value.
void SetVariableFromDialogs(Engine& engine);

// The save/load dialog: its list is empty and either button only closes it.
void ShowSaveLoadDialog(Engine& engine, bool saving);

}  // namespace korv
