// The engine: the one place where every record of a run lives. A test makes a fresh Engine
// over the headless platform; subsystems reach each other through it. Only the records'
// headers are included here: a file that calls a subsystem includes that subsystem's header.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string_view>

#include "archive/archive_state.h"
#include "audio/audio_state.h"
#include "buttons/buttons_state.h"
#include "core/core_state.h"
#include "graphics/graphics_state.h"
#include "host/host_state.h"
#include "menus/menus_state.h"
#include "movie/movie_state.h"
#include "persist/persist_state.h"
#include "plugin/plugin_state.h"
#include "saves/saves_state.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace korv {

struct Platform;

struct Engine {
  // Also connects the stage to the layers drawn above it (core/engine.cpp).
  // The plug-in exports work on the Engine made last, until it goes.
  explicit Engine(Platform& platform);
  ~Engine();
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
  Buttons buttons;
  PageLog log;
  Persist persist;
  SaveSlots saves;
  Channels sound;
  MovieState movie;
  Host host;
  Menus menus;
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
