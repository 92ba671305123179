// The records of the text: the message window (its rectangle and background, the grid of
// text cells, the text layer the composition lays over a new picture), the waits and the
// input flags the window's event handling sets for them, the page log and the lookback's
// look, the glyph cache, the choices, and the text settings.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

struct Engine;

// The default font face, "ＭＳ ゴシック" as code page 932 bytes: the face name a Windows
// system knows it by.
inline constexpr const char* kDefaultFontFace =
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Message window, waits and lookback.
struct TextSettings {
  std::string clickChars;  // two-byte characters followed by a click wait
  bool clickSkipPage = false;
  std::string kinsokuStart;  // characters that may not start a line (restored each pass)
  std::string kinsokuEnd;    // characters that may not end a line
  std::string defaultFont = kDefaultFontFace;
  std::array<int, 3> speeds{40, 10, 0};  // slow, middle, fast: milliseconds per character
  // The text-speed dialog's last value, which "!sd" returns to when the script's menu has
  // the dialog's item; -1 until the dialog is used: the menu's speed.
  std::int32_t dialogSpeed = -1;
  std::vector<int> windowChips;  // sprites shown and hidden with the window
  int lookbackPages = 16;
  bool lookbackSprites = false;
  int lookbackUpSprite = 0, lookbackDownSprite = 0;
  std::string clickVoice, pageVoice;
  bool ctrlAltSkip = false;
  bool keepAutoModeMenu = false;  // mode_ext
  // Restored by each pass, not by the game-start reset: a player's speed choice survives it.
  int speedChoice = 1;                                          // index into speeds
  std::array<std::int32_t, 2> linkColours{0xFFFF00, 0x88FFFF};  // normal, highlighted
  int eraseMode = 1;  // 0 never hide, 1 hide, 2 hide except before ld, cl and tal
};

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
  // The last tint of the window background, row by row: the pixels it was laid over and
  // what it made of them. A row found unchanged under the window is copied, not tinted.
  struct TintCache {
    Rect rect;
    std::int32_t colour = -1;
    std::vector<std::uint8_t> under, tinted;
  } tintCache;
  std::string windowTag;
  int winX1 = 0, winY1 = 0, winX2 = 0, winY2 = 0;  // inclusive
  int column = 0;                                  // text position, cells
  int line = 0;                                    // text position, lines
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
  int mojiType = 0;              // text style of DrawTextAt and the text pictures
  bool lastWaitWasPage = false;  // ispage
  // Where each wait cursor (0 click, 1 page) stands: relative to the text position
  // (setcursor), or at a screen position (abssetcursor).
  std::array<int, 2> cursorOffsetX{}, cursorOffsetY{};
  std::array<bool, 2> cursorAbsolute{};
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
  // Where the two were written since they were cleared (screen coordinates), so
  // that clearing and laying the text over the window touch only that part.
  std::optional<Rect> textExtent;
  // Glyphs drawn in skip mode and not yet written into the two (FlushTextLayer writes them,
  // in order): for each, its left, top, width, rows and colour, then its coverage rows. Skip
  // mode's pages are cleared before anything reads the two, so the strided writes wait.
  struct HeldGlyph {
    int left, top, width, rows;
    std::array<int, 3> rgb;
  };
  std::vector<HeldGlyph> heldGlyphs;
  std::vector<std::uint8_t> heldCoverage;
  std::size_t mostHeldCoverage = 1 << 20;  // bytes; beyond them the glyphs are written
  bool textLayerWritten = false;  // since the last clear (else the two are zero throughout)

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

// What the right click (or Escape) does inside a click or page wait.
enum class RightClickMode : int {
  kOff = -2,       // roff
  kLookback = -1,  // rlookback
  kErase = 0,      // hide the message window until the next click
  kMenu = 1,       // rmenu
  kGosub = 2,      // rgosub
};

struct AutoModeRange {
  bool set = false;
  std::int32_t minimum = 0, maximum = 0;
};

struct Waits {
  bool leftClick = false;
  bool rightClick = false;
  bool skipMode = false;
  bool autoMode = false;
  bool autoClick = false;
  bool readOnlySkip = true;      // skip mode stops at text not read before
  bool autoModeAllowed = false;  // automode in the definition block
  // Milliseconds; negative: −autoModeTime per cell of the last text line.
  std::int32_t autoModeTime = 1000;
  AutoModeRange autoModeRange;  // automode_time2: the automatic-speed dialog's limits
  std::int32_t autoClickTime = 0;
  bool resetPending = false;          // a reset asked for by a window event
  bool resetAfterWait = false;        // a reset chosen inside a wait; one-shot
  bool rightClickRunsRgosub = false;  // the right-click action calls the rgosub routine
  RightClickMode rightClickMode = RightClickMode::kErase;  // when rgosub is not set
  bool inSystemAction = false;                             // the system actions do not nest
  // What a right click or Escape in a wait runs (the menus' SystemAction with −1).
  void (*systemAction)(Engine&, int code) = nullptr;
  bool waitInterrupted = false;  // the right-click action jumped away during a wait
  // A choice is on show: the rgosub routine's `return` runs the command again.
  bool rgosubRepeatsCommand = false;
  bool loadDone = false;         // a system action loaded a save slot; one-shot
  std::uint32_t timerBase = 0;   // resettimer
  int cursorKind = 0;            // 0 none, 1 click-wait cursor, 2 page-wait cursor
  int cursorX = 0, cursorY = 0;  // where the wait cursor is drawn
  // The click-wait (0) and page-wait (1) cursors, and the screen under the cursor.
  std::array<Surface, 2> cursors;
  Surface cursorBackground;
};

inline constexpr int kPageLogCapacity = 5000;  // bytes of the current page

// The lookback buttons, in the order lookbackbutton takes them.
enum LookbackButton { kUpHighlighted = 0, kUpNormal = 1, kDownHighlighted = 2, kDownNormal = 3 };

struct LookbackLook {
  std::int32_t colour = 0xFFFF40;  // red × 65536 + green × 256 + blue
  std::array<Surface, 4> buttons;
  std::array<bool, 4> buttonGiven{};  // set by lookbackbutton; the defaults leave it alone
  std::string pageTurnVoice;          // lookbackvoice
};

struct PageLog {
  std::deque<std::string> pages;  // committed page texts, oldest first
  std::deque<std::string> tags;   // the tag of every text line through pretextgosub
  bool committed = false;         // the current buffer was committed and not written since
  std::string current;            // the current page's text, at most kPageLogCapacity bytes
  std::size_t spoken = 0;         // how much of it --self-voicing has said
  bool logging = true;            // lookbackon / lookbackoff
  LookbackLook look;
};

class GlyphCache;

// One per engine (engine.glyphs); owns the cache and the supersampling scratch.
struct Glyphs {
  Glyphs();
  ~Glyphs();
  std::unique_ptr<GlyphCache> cache;
};

inline constexpr int kSelectCapacity = 50;

struct SelectionSettings {
  std::array<std::int32_t, 2> colours{0xFFFFFF, 0xAAAAAA};  // normal, highlighted
  std::array<std::string, 3> voices;
};

struct Selection {
  std::vector<std::string> texts;        // the shown choices (select, selgosub, selnum)
  std::vector<std::string> labels;       // their labels (select, selgosub, csel)
  std::vector<std::string> customTexts;  // csel's items, kept until the next csel
  SelectionSettings settings;
};

}  // namespace korv
