// The plug-in commands: setlayer binds a layer plug-in.
#include <string>

#include "core/engine.h"
#include "korv_plugin.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_commands.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {
namespace {

// Reads "layer, interval, spec" and fills that layer's record. No layer code runs here;
// InitializeLayers later calls Initialize on the defined layers.
void cmd_setlayer(Engine& engine) {
  const std::int32_t layer = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t interval = EvalNumber(engine);
  ExpectComma(engine);
  const std::string spec = EvalString(engine);
  // The report must not return, since the number indexes the layer array just below.
  if (layer < 0 || layer >= kLayerCount)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadLayerNumber);
  // The first "/" splits the spec: "snow.dll/5/2" gives library "snow.dll" and argument "5/2". A
  // folder in the library name therefore has to be written with a backslash.
  const std::size_t slash = spec.find('/');
  LayerDefinition& definition = engine.plugins.layers[static_cast<std::size_t>(layer)];
  definition.defined = true;
  definition.intervalMs = interval;
  definition.library = spec.substr(0, slash);
  definition.argument = slash == std::string::npos ? std::string() : spec.substr(slash + 1);
  const auto entry = [&](const char* name) {
    return FindPluginEntry(engine, definition.library, name);
  };
  // The first lookup loads the library and the others find it in the cache. An entry that is not
  // found stays null, and callers test for that before each call.
  definition.initialize = reinterpret_cast<KorvLayerInitializeEntry>(entry("Initialize"));
  definition.finalize = reinterpret_cast<KorvLayerFinalizeEntry>(entry("Finalize"));
  definition.timer = reinterpret_cast<KorvLayerTimerEntry>(entry("Timer"));
  definition.draw = reinterpret_cast<KorvLayerDrawEntry>(entry("Draw"));
  definition.message = reinterpret_cast<KorvLayerMessageEntry>(entry("Message"));
}

constexpr CommandEntry kTable[] = {
    {"setlayer", cmd_setlayer},
};

}  // namespace

const std::span<const CommandEntry> kPluginCommands{kTable};

}  // namespace korv
