// Calls into plug-in code. A plug-in is C code: nothing may unwind through its frames. What
// an export it calls back raises (a script error, the player's confirmed quit, the end of a
// headless run) is held while it runs and raised again once it has returned.
#pragma once

#include <exception>
#include <type_traits>

#include "core/engine.h"
#include "korv_plugin.h"
#include "platform/pixel_buffer.h"

namespace korv {

// Raises what an export held, once the plug-in call has returned.
void RaiseHeldPluginFault(Engine& engine);

// Runs `call` (the call of one entry point) and returns its result.
template <typename Call>
auto CallPlugin(Engine& engine, Call&& call) {
  struct Depth {
    Plugins& plugins;
    explicit Depth(Plugins& p) : plugins(p) { ++plugins.callDepth; }
    ~Depth() { --plugins.callDepth; }
  };
  if constexpr (std::is_void_v<decltype(call())>) {
    {
      Depth depth(engine.plugins);
      call();
    }
    RaiseHeldPluginFault(engine);
  } else {
    decltype(call()) result{};
    {
      Depth depth(engine.plugins);
      result = call();
    }
    RaiseHeldPluginFault(engine);
    return result;
  }
}

// A 24-bit frame described for a plug-in (its pixels stay the frame's).
KorvDC FrameContext(PixelBuffer& frame);

}  // namespace korv
