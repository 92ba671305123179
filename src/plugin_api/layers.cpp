/*
 * Runs the layer plug-ins bound by setlayer through their life: Initialize, then Draw and Timer
 * calls, then Finalize. The initialized flag gates the later calls, so a layer defined after
 * InitializeLayers stays idle until that runs again. Each call goes through CallPlugin, which may
 * raise a held fault once the plug-in returns.
 */
#include "plugin_api/layers.h"

#include "core/engine.h"
#include "plugin/plugin_call.h"

namespace korv {
namespace {

LayerDefinition* Layer(Engine& engine, int layer) {
  if (layer < 0 || layer >= kLayerCount) return nullptr;
  return &engine.plugins.layers[static_cast<std::size_t>(layer)];
}

}  // namespace

void InitializeLayers(Engine& engine) {
  FinalizeLayers(engine);
  for (LayerDefinition& layer : engine.plugins.layers) {
    if (!layer.defined) continue;
    // Set before the call, so that a layer whose Initialize ends in a raised fault is still
    // finalized.
    layer.initialized = true;
    layer.lastTimerMs = engine.platform.clock.NowMs();
    if (layer.initialize != nullptr)
      CallPlugin(engine, [&] { layer.initialize(layer.argument.c_str()); });
  }
}

void FinalizeLayers(Engine& engine) {
  for (LayerDefinition& layer : engine.plugins.layers) {
    if (!layer.initialized) continue;
    // Cleared first, so a fault raised after Finalize does not make it run a second time.
    layer.initialized = false;
    if (layer.finalize != nullptr) CallPlugin(engine, [&] { layer.finalize(); });
  }
}

void DrawLayerPlugin(Engine& engine, int number, Surface& target, const Rect& area) {
  LayerDefinition* layer = Layer(engine, number);
  if (layer == nullptr || !layer->initialized || layer->draw == nullptr ||
      target.bitsPerPixel != 24 || !target.HasPixels())
    return;
  CallPlugin(engine, [&] {
    layer->draw(target.pixels.data(), area.left, area.top, area.right, area.bottom);
  });
}

bool RunLayerTimer(Engine& engine, int number, std::uint32_t now) {
  LayerDefinition* layer = Layer(engine, number);
  if (layer == nullptr || !layer->initialized || layer->timer == nullptr || layer->intervalMs <= 0)
    return false;
  // The unsigned difference stays right when the clock wraps. With an interval of 100 and a last
  // call at 1000, 1100 is too early and 1101 runs the timer.
  if (now - layer->lastTimerMs <= static_cast<std::uint32_t>(layer->intervalMs)) return false;
  // Counts from now, so intervals missed during a delay are not made up.
  layer->lastTimerMs = now;
  return CallPlugin(engine, [&] { return layer->timer(); }) != 0;
}

}  // namespace korv
