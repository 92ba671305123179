// Full screen and the window: the switch between them, minimising, and the menu bar that
// comes and goes in full screen.
#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "host/host.h"
#include "movie/movie.h"

namespace korv {
namespace {

constexpr int kRestoreAttempts = 10;
constexpr int kRestoreRetryMs = 5;

// After a switch the engine sees the pointer afresh, so hover tests run against the new
// picture at once.
void PostPointerNudge(Engine& engine) {
  engine.platform.window.PostEvent(WindowEvent{.type = EventType::kMouseMove, .x = 0, .y = 1});
}

}  // namespace

void EnterFullScreen(Engine& engine) {
  Host& host = engine.host;
  Window& window = engine.platform.window;
  // The menu's FULL and WINDOW check marks are set here once the menus exist.
  if (host.fullScreen) return;
  PauseMovie(engine);
  host.suppressRecentre = true;
  const bool switched = window.SetFullScreen(true);
  // The flag only guards this switch; leaving it set after a refusal would stop every later
  // display change from re-centring the window.
  host.suppressRecentre = false;
  if (!switched) {
    ResumeMovie(engine);  // a refused switch leaves the movie playing, not paused for good
    return;
  }
  if (!host.menuDeleted) window.SetMenuBarShown(false);
  host.fullScreen = true;
  host.menuHidden = true;
  RepaintWindow(engine);
  PostPointerNudge(engine);
  ResumeMovie(engine);
}

void EnterWindowMode(Engine& engine) {
  Host& host = engine.host;
  Window& window = engine.platform.window;
  if (!host.menuDeleted && host.menuHidden) {
    window.SetMenuBarShown(true);
    host.menuHidden = false;
  }
  if (!host.fullScreen) return;
  PauseMovie(engine);
  host.fullScreen = false;
  host.suppressRecentre = true;
  bool restored = false;
  for (int attempt = 0; attempt < kRestoreAttempts && !restored; ++attempt) {
    restored = window.SetFullScreen(false);
    if (!restored) engine.platform.clock.SleepMs(kRestoreRetryMs);
  }
  if (!restored) {
    host.suppressRecentre = false;
    ResumeMovie(engine);
    return;
  }
  RepaintWindow(engine);
  window.Recentre();
  PostPointerNudge(engine);
  ResumeMovie(engine);
  host.suppressRecentre = false;
}

void MinimizeWindow(Engine& engine) {
  Window& window = engine.platform.window;
  // fullScreen stays set: restoring the window enters full screen again.
  if (engine.host.fullScreen) window.SetFullScreen(false);
  window.Minimize();
}

}  // namespace korv
