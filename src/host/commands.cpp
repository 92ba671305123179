// The host's command table: display modes and the window size.
#include "core/engine.h"
#include "core/readers.h"
#include "core/targets.h"
#include "core/variables.h"
#include "host/host.h"

namespace korv {
namespace {

// menu_full and menu_window let the events already waiting run before and after the switch.
constexpr int kPumpsAroundSwitch = 50;

void PostModeSwitch(Engine& engine, int id) {
  Window& window = engine.platform.window;
  for (int i = 0; i < kPumpsAroundSwitch; ++i) window.PumpOneMessage(PumpSleep::kTwoMs);
  window.PostEvent(WindowEvent{.type = EventType::kMenuCommand, .value = id});
  for (int i = 0; i < kPumpsAroundSwitch; ++i) window.PumpOneMessage(PumpSleep::kTwoMs);
}

int ReadNumericTarget(Engine& engine) {
  return ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetwindowsize);
}

void cmd_menu_full(Engine& engine) { PostModeSwitch(engine, menu::kFull); }
void cmd_menu_window(Engine& engine) { PostModeSwitch(engine, menu::kWindow); }
void cmd_minimizewindow(Engine& engine) { MinimizeWindow(engine); }

void cmd_getwindowsize(Engine& engine) {
  const int width = ReadNumericTarget(engine);
  ExpectComma(engine);
  const int height = ReadNumericTarget(engine);
  engine.vars.num[width] = engine.startup.screenWidth;
  engine.vars.num[height] = engine.startup.screenHeight;
  ApplyLimits(engine.vars);
}

constexpr CommandEntry kTable[] = {
    {"getwindowsize", cmd_getwindowsize},
    {"menu_full", cmd_menu_full},
    {"menu_window", cmd_menu_window},
    {"minimizewindow", cmd_minimizewindow},
};

}  // namespace

const std::span<const CommandEntry> kHostCommands{kTable};

}  // namespace korv
