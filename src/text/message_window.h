// The message window: its rectangle and background, the grid of text cells, the text
// layer the composition lays over a new picture, and the text line renderer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_state.h"

namespace korv {

struct Engine;

// The game-start reset of the window (the ruby settings stay).
void ResetMessageWindow(Engine& engine);

// Shows one assembled text line (markers included).
void DisplayText(Engine& engine, std::string_view text);
// Ends the current line.
void NewLine(Engine& engine);
// Starts a new page of the message window.
void NewPage(Engine& engine);

// Shows the window: drawn in the composition from now on, composed and shown with the
// window effect (or at once).
void ShowMessageWindow(Engine& engine, bool withWindowEffect);
// Composes the window rectangle (grown by 2 right and down) and shows it with the window
// effect or at once.
void RedrawMessageWindow(Engine& engine, bool withWindowEffect);
// Takes the window away (not while eraseMode is 0, unless forced).
void HideMessageWindow(Engine& engine, bool force = false);
// The window (background and text) drawn into the WorkFrame over the rectangle.
void DrawMessageWindow(Engine& engine, const Rect& rect);

// Draws a string at a cell (column, row ≥ 0) or at pixels (−value) in the colour; ends like
// a line: a column that moved becomes 0 and the row goes down by one.
void DrawTextAt(Engine& engine, std::string_view text, int& column, int& row, std::int32_t colour);

// Shows or hides the windowchip sprites with the window.
void SetChipsVisible(Engine& engine, bool visible);

// The window effect of windoweffect (or an instant one) over the rectangle.
void RunWindowEffect(Engine& engine, const Rect& rect);
// Whether the two-byte character stands at an even offset of the set (kinsoku, clickstr).
bool InCharacterSet(std::string_view set, std::string_view pair);

// The window rectangle clipped to the screen; false when nothing is left.
bool WindowRect(const Engine& engine, Rect& rect);
// The current page's text with line ends and "\" removed (gettext).
std::string CurrentPageText(const Engine& engine);

}  // namespace korv
