// The commands that call into plug-ins: exec_dll runs a command plug-in, layermessage sends a
// layer plug-in a message.
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "korv_plugin.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_call.h"
#include "plugin_api/plugin_api_commands.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

// What a plug-in writes for getret: a zero-filled scratch larger than any plug-in should need,
// of which the kept part becomes the result text.
struct ReturnArea {
  std::int32_t number = 0;
  std::vector<char> text = std::vector<char>(kPluginReturnScratch, '\0');

  void Keep(Engine& engine) const {
    std::size_t length = 0;
    while (length < kPluginReturnKept && text[length] != '\0') ++length;
    engine.results.number = number;
    engine.results.text.assign(text.data(), length);
  }
};

// While a command plug-in runs it owns the window's picture, and player input is not for it.
struct WindowHeld {
  Engine& engine;
  explicit WindowHeld(Engine& e) : engine(e) {
    engine.plugins.windowHeld = true;
    engine.platform.window.BeginEngineTransition();
  }
  ~WindowHeld() {
    engine.platform.window.EndEngineTransition();
    engine.plugins.windowHeld = false;
  }
};

void cmd_exec_dll(Engine& engine) {
  const std::string spec = EvalString(engine);
  const std::size_t slash = spec.find('/');
  const std::string library = spec.substr(0, slash);
  const std::string argument = slash == std::string::npos ? std::string() : spec.substr(slash + 1);
  auto main =
      reinterpret_cast<KorvPlugInMainEntry>(FindPluginEntry(engine, library, "KorvPlugInMain"));
  if (main == nullptr) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadExecDll);
  ReturnArea area;
  area.number = engine.results.number;
  std::int32_t drew = 0;
  {
    WindowHeld held(engine);
    drew = CallPlugin(engine, [&] {
      return main(&engine, &engine.platform.window, argument.c_str(), &area.number,
                  area.text.data());
    });
  }
  area.Keep(engine);
  if (drew == 1) RepaintWindow(engine);
}

void cmd_layermessage(Engine& engine) {
  const std::int32_t number = EvalNumber(engine);
  ExpectComma(engine);
  const std::string text = EvalString(engine);
  const LayerDefinition* layer = number >= 0 && number < kLayerCount
                                     ? &engine.plugins.layers[static_cast<std::size_t>(number)]
                                     : nullptr;
  if (layer == nullptr || layer->message == nullptr)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kLayerWithoutMessage);
  ReturnArea area;
  area.number = engine.results.number;
  const std::int32_t redraw = CallPlugin(
      engine, [&] { return layer->message(text.c_str(), &area.number, area.text.data()); });
  area.Keep(engine);
  if (redraw != 0) AddDirtyScreen(engine);
}

constexpr CommandEntry kTable[] = {
    {"exec_dll", cmd_exec_dll},
    {"layermessage", cmd_layermessage},
};

}  // namespace

const std::span<const CommandEntry> kPluginApiCommands{kTable};

}  // namespace korv
