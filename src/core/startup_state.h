// Start-up state and the settings the interpreter itself reads.
#pragma once

#include <cstdint>

namespace korv {

struct StartupState {
  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  std::int32_t globalBorder = 200;
  bool cdFadeOff = false;
  bool debugMarker = false;
  bool restartRequested = false;
  bool quitRequested = false;
  bool gameStarted = false;
  bool audioThreadStarted = false;
  bool firstPass = true;
};

// Definition-block settings read by the interpreter loop.
struct CoreSettings {
  bool zenkakko = false;
  bool linepage = false;
  bool linepage2 = false;
  int linepage2Lines = 0;
};

}  // namespace korv
