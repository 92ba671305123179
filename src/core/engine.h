// The engine: the one place where every record of a run lives. A test makes a fresh Engine
// over the headless platform; subsystems reach each other through it.
#pragma once

#include <random>
#include <span>
#include <string_view>

#include "archive/archive.h"
#include "audio/channels.h"
#include "core/control.h"
#include "core/general_state.h"
#include "core/script.h"
#include "core/startup_state.h"
#include "core/variables.h"
#include "graphics/image_loader.h"
#include "graphics/selection.h"
#include "graphics/stage.h"
#include "host/host.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "plugin/plugin_cache.h"
#include "text/glyphs.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/waits.h"

namespace korv {

struct Engine {
  explicit Engine(Platform& platform) : platform(platform) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  StartupState startup;
  CoreSettings settings;
  Script script;
  Variables vars;
  CallStack calls;
  Traps traps;
  Hooks hooks;
  Results results;
  GeneralState general;
  Stage stage;
  Selection selection;
  MessageWindow text;
  Glyphs glyphs;
  Waits waits;
  PageLog log;
  Persist persist;
  Channels sound;
  Host host;
  Archives archives;
  Images images;
  Plugins plugins;
  std::mt19937 random;
  std::uint64_t statementsSinceYield = 0;
};

using Command = void (*)(Engine&);
struct CommandEntry {
  std::string_view name;
  Command run;
};

}  // namespace korv
