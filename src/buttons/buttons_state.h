// The records of the buttons: the button table, the wait settings btndef resets, the text
// buttons' display programs and what the last button wait left behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_state.h"
#include "text/text_state.h"

namespace korv {

inline constexpr int kMaxButtons = 511;

// Each button says what it is; its numbers never decide that.
enum class ButtonKind {
  kArea,             // shows a rectangle of the button picture while hovered
  kSprite,           // switches its sprite to cell 1 while hovered
  kExtended,         // a sprite button that runs a display program
  kCustomSelection,  // over a csel item's text
};

struct Button {
  ButtonKind kind = ButtonKind::kArea;
  std::int32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // the hit box: x … x + width − 1
  int sourceX = 0, sourceY = 0;             // area buttons: where in the button picture
  int sprite = -1;                          // sprite and extended buttons
  int item = -1;                            // custom-selection buttons
  std::string program;                      // extended buttons
  bool deleted = false;                     // delbtn
};

// What btndef resets.
struct ButtonWaitSettings {
  std::int32_t timeoutMs = -1;  // −1: none
  bool timeoutWaitsForVoice = false;
  std::int32_t hoverMin = -1, hoverMax = -1;        // getmouseover; active while min > 0
  std::int32_t lowestLive = -1;                     // maskbtn: ids up to it are dead; −1 off
  std::int32_t areaLimit = 0;                       // btnarea; 0 off
  bool buttonDown = false;                          // btndown
  bool transparentTest = false;                     // transbtn
  bool spaceClicks = false;                         // spclclk
  std::optional<std::pair<int, int>> escapeTarget;  // escoutcursor
  std::string defaultProgram;                       // exbtn_d
  bool page = false, pageUp = false, insert = false, zxc = false, enter = false, tab = false,
       function = false, cursor = false, skipOff = false;
};

// A copy of the clicked text button as it was drawn, for erasetextbtn.
struct ClickedLink {
  bool set = false;
  TextLink link;
};

struct Buttons {
  std::vector<Button> table;
  ButtonWaitSettings wait;
  bool textButtonsOn = false;  // btndef turns them on, textbtnoff off
  // textexbtn: a display program per text-button id.
  std::vector<std::pair<std::int32_t, std::string>> linkPrograms;
  std::int32_t elapsedMs = 0;  // getbtntimer
  ClickedLink clicked;
};

}  // namespace korv
