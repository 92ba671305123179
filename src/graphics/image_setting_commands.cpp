// transmode, jpegmode, noloaderror, spi, filelog.
#include "graphics/graphics_commands.h"
#include "plugin/plugin_cache.h"
#include "script/readers.h"

namespace korv {

// A name other than these three is ignored and leaves the mode as it was.
void cmd_transmode(Engine& engine) {
  const std::string name = ReadName(engine);
  TransparencyMode& mode = engine.images.settings.defaultTransparency;
  if (name == "leftup")
    mode = TransparencyMode::kLeftUp;
  else if (name == "alpha")
    mode = TransparencyMode::kAlpha;
  else if (name == "copy")
    mode = TransparencyMode::kCopy;
}

// This and the next two take no argument and only switch on; running one twice changes nothing.
void cmd_jpegmode(Engine& engine) { engine.images.settings.jpegFallback = true; }

void cmd_noloaderror(Engine& engine) { engine.images.settings.noLoadError = true; }

void cmd_filelog(Engine& engine) { engine.images.settings.fileLog = true; }

// Adds to the list instead of replacing it, so several plug-ins can be named.
void cmd_spi(Engine& engine) { AddPluginSpecification(engine, engine.images.settings.plugins); }

}  // namespace korv
