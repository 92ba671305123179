// The records of what is kept between runs: read flags, the save point and the settings of
// the save slots, global data and logs.
#pragma once

#include <cstdint>
#include <map>
#include <set>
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

// What reading a kept file found, which decides how it may be written.
enum class KeptFileCondition {
  kSound,      // missing, or read whole: written over as usual
  kUntouched,  // there but unreadable or unparsable: never written over
  kMoveAside,  // read but cut short or damaged: renamed to NAME.bad before the next write
};

struct Persist {
  std::vector<std::uint8_t> readFlags;  // one bit per script byte; empty when not kept
  bool savePointOn = true;
  PersistSettings settings;
  std::map<std::string, KeptFileCondition> keptFiles;  // by the name read and written
  std::set<std::string> warned;                        // each warning once a process
  std::set<std::string> cleanedFolders;                // where stale temporaries were removed
};

}  // namespace korv
