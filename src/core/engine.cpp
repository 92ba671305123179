/*
 * Connects a new engine's subsystems by filling the callback slots of its stage, images, sound,
 * waits and trace records with functions from other subsystems. Each callback takes the engine it
 * works on as an argument, so the lambdas capture nothing. Construction ends by registering the
 * object as the running engine, and destruction withdraws that registration.
 */
#include "core/engine.h"

#include "graphics/overlays.h"
#include "menus/debug_window.h"
#include "menus/menus.h"
#include "movie/movie.h"
#include "plugin_api/layers.h"
#include "plugin_api/running_engine.h"
#include "text/message_window.h"
#include "text/text_pictures.h"
#include "text/waits.h"

namespace korv {

Engine::Engine(Platform& platform) : platform(platform) {
  StageHooks& hooks = stage.hooks;
  hooks.drawMessageWindow = [](Engine& engine, const Rect& rect) {
    if (engine.text.drawInComposition) DrawMessageWindow(engine, rect);
  };
  hooks.hideMessageWindow = [](Engine& engine) { HideMessageWindow(engine); };
  hooks.skipping = [](Engine& engine) { return engine.waits.skipMode || SkipKeyHeld(engine); };
  hooks.drawOverlays = [](Engine& engine, const Rect& rect) {
    DrawBarOverlays(engine, rect);
    DrawNumberOverlays(engine, rect);
  };
  hooks.drawLayer = DrawLayerPlugin;
  hooks.tickLayer = RunLayerTimer;
  images.hooks.renderTextPicture = RenderTextPicture;
  sound.hooks.stopAvi = StopAvi;
  waits.systemAction = SystemAction;
  script.trace.value = TraceValue;
  SetRunningEngine(this);
}

Engine::~Engine() {
  // An Engine made later may have registered itself since; its registration must outlast this one.
  if (RunningEngine() == this) SetRunningEngine(nullptr);
}

}  // namespace korv
