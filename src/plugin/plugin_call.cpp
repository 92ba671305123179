/*
 * Raises again what was held during a plug-in call, and describes a frame to plug-ins without
 * copying its pixels.
 */
#include "plugin/plugin_call.h"

#include <utility>

namespace korv {

void RaiseHeldPluginFault(Engine& engine) {
  if (!engine.plugins.heldFault) return;
  // The held fault is emptied before the throw; while it is set, Guarded refuses every export
  // call.
  std::rethrow_exception(std::exchange(engine.plugins.heldFault, nullptr));
}

KorvDC FrameContext(PixelBuffer& frame) {
  return KorvDC{frame.pixels.empty() ? nullptr : frame.pixels.data(), frame.width, frame.height,
                frame.stride, frame.bitsPerPixel};
}

}  // namespace korv
