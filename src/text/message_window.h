// The message window: its rectangle and background, the grid of text cells, the text
// layer the composition lays over a new picture, and the text line renderer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "graphics/surface.h"

namespace korv {

struct Engine;

enum class InterruptedWait { kNone, kClick, kPage };

inline constexpr int kMaxLinks = 100;  // links kept per page; more are drawn, not recorded

struct TextLink {
  std::int32_t number = 0;
  int startX = 0, startY = 0, endX = 0;
  std::string text;  // the two-byte characters between "<" and ">"
  std::string slot;  // the button's string, emptied at the link's end
};

struct RubySettings {
  bool on = false;
  int width = 0, height = 0;  // −1: half the message font
  std::string face;           // empty: the message face
};

struct ShadowOffset {
  bool set = false;
  int dx = 0, dy = 0;
};

// What the system actions draw in the picture (menusetwindow).
struct MenuWindowSettings {
  int fontWidth = 26, fontHeight = 26, pitchX = 26, pitchY = 28;
  bool bold = false, shadow = false;
  std::int32_t colour = 0x999999;
};

// The text sprites' own font (spfont); stored here, drawn by the text sprites.
struct SpriteFont {
  bool set = false;
  std::string face;
  int width = 0, height = 0, pitchX = 0, pitchY = 0;
  bool bold = false, shadow = false;
};

struct MessageWindow {
  int textLeft = 21, textTop = 16;  // top-left corner of cell (0, 0)
  int charsPerLine = 23;
  int lines = 16;
  int fontWidth = 26, fontHeight = 26;
  int pitchX = 26, pitchY = 28;
  std::int32_t speed = 20;  // ms per cell; 0 instant; −1 the player's choice
  bool bold = true, shadow = true;
  std::int32_t windowColour = 0x999999;  // −1: the window picture
  Surface windowPicture;
  std::string windowTag;
  int winX1 = 0, winY1 = 0, winX2 = 0, winY2 = 0;  // inclusive
  int column = 0;  // text position, cells
  int line = 0;    // text position, lines
  bool verticalNow = false, verticalRequested = false;
  std::string faceName;     // the face of the current page
  std::string fontSetting;  // font / setfont; copied to faceName at each new page
  bool visible = false;
  bool drawInComposition = false;
  bool textHidden = false;
  int textMode = 1;
  int indent = 0;
  RubySettings ruby;  // kept by the engine reset
  ShadowOffset shadowOffset;
  bool kinsokuOff = false;
  bool restOfPageInstant = false;
  std::array<int, 3> textColour{255, 255, 255};  // red, green, blue
  std::array<std::int32_t, 256> colourTable{};
  std::vector<TextLink> links;
  std::int32_t nextLinkNumber = -2000;
  std::int32_t linkNumberBase = 1;  // textbtnstart
  int lastLineCells = 0;
  int mojiType = 0;  // text style of DrawTextAt and the text pictures
  bool lastWaitWasPage = false;  // ispage
  // Where the wait cursor stands relative to the text position (setcursor); absolute when set.
  int cursorOffsetX = 0, cursorOffsetY = 0;
  bool cursorAbsolute = false;
  bool clickPageMode = false;   // the menu's click-page mode: only page waits stop
  bool speedMenuItem = false;   // the menu bar holds the text-speed item
  bool lookbackActive = false;  // the lookback shows its pages: the composition omits text
  bool menuWindowMode = false;  // DrawTextAt uses the menu-window settings
  bool menuWindowShown = false;
  MenuWindowSettings menuWindow;
  SpriteFont spriteFont;

  // The text drawn on this page: colour × coverage per pixel, and the coverage (rows bottom-up).
  Surface textLayer;
  std::vector<std::uint8_t> coverage;
  // Where the two were written since they were cleared (inclusive, screen coordinates), so
  // that clearing and laying the text over the window touch only that part.
  std::optional<Rect> textExtent;

  int clickstrLines = 0;  // lines at the page end where clickstr waits become page waits
  // A click or page wait that was handed to the textgosub routine; `return` finishes it.
  InterruptedWait interrupted = InterruptedWait::kNone;
  bool textgosubRunning = false;
  bool interruptedAtLineEnd = false;  // the click wait stood at the end of a script line
  // gettag counts the tags it takes, so a pretextgosub routine that returns without taking
  // its tag is caught instead of being called for ever.
  int tagsTaken = 0;
  std::int32_t lastTagHookOffset = -1;
  int lastTagHookTagsTaken = 0;
  TextSettings settings;
};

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
void DrawTextAt(Engine& engine, std::string_view text, int& column, int& row,
                std::int32_t colour);

// The window effect of windoweffect (or an instant one) over the rectangle.
void RunWindowEffect(Engine& engine, const Rect& rect);
// Whether the two-byte character stands at an even offset of the set (kinsoku, clickstr).
bool InCharacterSet(std::string_view set, std::string_view pair);

// The window rectangle, inclusive, clipped to the screen; false when nothing is left.
bool WindowRect(const Engine& engine, Rect& rect);
// The current page's text with line ends and "\" removed (gettext).
std::string CurrentPageText(const Engine& engine);

}  // namespace korv
