// Start-up state.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace korv {

struct StartupState {
  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  // Variables numbered below this are local and cleared for each new game.
  std::int32_t globalBorder = 200;
  bool cdFadeOff = false;
  bool debugMarker = false;
  // Checked after each game run; when set, a new pass begins.
  bool restartRequested = false;
  bool quitRequested = false;
  bool gameStarted = false;
  bool audioThreadStarted = false;
  bool firstPass = true;
};


}  // namespace korv
