// What the real-window tests share: whether a desktop tool is installed, running a driver
// script under a fresh X server, and reading xwininfo's report.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_run.h"

namespace korv::test {

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs tests/host/DRIVER from `folder` under a fresh X server of width × height (one at a
// time: the lock) as `DRIVER KORV GAME OUT EXTRA…`, its own output into OUT/driver.log.
// Returns its exit status.
inline int RunWindowDriver(const std::string& driver, const std::filesystem::path& folder,
                           const std::filesystem::path& game, const std::filesystem::path& out,
                           int width, int height, int timeoutSeconds,
                           const std::string& extraArguments = "") {
  const std::filesystem::path script =
      std::filesystem::path(KORV_TEST_GAMES).parent_path() / "host" / driver;
  const std::string command = "cd '" + folder.string() + "' && flock /tmp/korv-xvfb.lock timeout " +
                              std::to_string(timeoutSeconds) + " xvfb-run -a -s '-screen 0 " +
                              std::to_string(width) + "x" + std::to_string(height) + "x24' bash '" +
                              script.string() + "' '" + KORV_BINARY + "' '" + game.string() +
                              "' '" + out.string() + "'" +
                              (extraArguments.empty() ? "" : " " + extraArguments) + " >'" +
                              (out / "driver.log").string() + "' 2>&1";
  return std::system(command.c_str());
}

// A fresh folder for one real-window test: the game goes into game/, the driver writes out/.
struct WindowTestFolders {
  WindowTestFolders() {
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(out);
  }
  const std::filesystem::path& path() const { return work.path(); }

  GameFolder work;  // first: the paths below are made from it
  const std::filesystem::path game = work.path() / "game", out = work.path() / "out";
};

// xwininfo's "Absolute upper-left X:  12" lines; −1 when the field is missing.
inline int XwininfoField(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + name.size());
}

}  // namespace korv::test
