// The end of every run, once the window is to go: sound first, then what is kept on disk,
// then the window.
#include "audio/channels.h"
#include "core/engine.h"
#include "host/host.h"
#include "movie/movie.h"
#include "persist/global_data.h"
#include "plugin_api/layers.h"

namespace korv {

void ShutDownInOrder(Engine& engine) {
  Window& window = engine.platform.window;
  window.StopTimer(kHousekeepingTimer);
  // The layer plug-ins first, while everything they may call back still stands; what they
  // raise no longer matters.
  try {
    FinalizeLayers(engine);
  } catch (...) {
  }

  // The movies go first; then every channel stops without fading, before the sound
  // libraries it plays through and the device are let go.
  ReleaseMovie(engine);
  ShutDownSound(engine);

  // Then what outlives the game is written (the menu is destroyed with the menus).
  SavePersistentData(engine);

  // The desktop keeps its resolution, so full screen only has to be left.
  if (engine.host.fullScreen) window.SetFullScreen(false);
  // The private temporary folder goes with the game files when the platform is released.
  window.Destroy();
}

}  // namespace korv
