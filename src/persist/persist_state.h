// The records of what is kept between runs: read flags, the save point and the settings of
// the save slots, global data and logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korv {

// Save slots, global data and the logs.
struct PersistSettings {
  std::string saveDir;                                 // empty: the working folder
  std::string saveMenuTitle, loadMenuTitle, slotWord;  // set each pass from the engine texts
  int saveNumber = 9;
  bool globalOn = false;
  bool labelLogOn = false;
  bool kidokuSkip = false;
  bool errorSave = false;  // a script error saves the game first
};

struct Persist {
  std::vector<std::uint8_t> readFlags;  // one bit per script byte; empty when not kept
  bool savePointOn = true;
  PersistSettings settings;
};

}  // namespace korv
