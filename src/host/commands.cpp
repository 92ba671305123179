// The host's commands: display modes, the window size, and the menu and dialog settings.
#include "core/engine.h"
#include "host/host.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "script/targets.h"
#include "script/variables.h"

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

// Definition-block settings of the menus and dialogs.

void cmd_versionstr(Engine& engine) { ReadTexts(engine, engine.host.settings.versionTexts); }

void cmd_settextspeed(Engine& engine) {
  HostSettings& host = engine.host.settings;
  host.textSpeedMin = EvalNumber(engine);
  ExpectComma(engine);
  host.textSpeedMax = EvalNumber(engine);
}

void cmd_menuselectcolor(Engine& engine) {
  ReadColours(engine, engine.host.settings.menuSelectColours, Msg::kBadMenuselectcolor);
}

void cmd_menuselectvoice(Engine& engine) {
  ReadTexts(engine, engine.host.settings.menuSelectVoices);
}

void cmd_rmode(Engine& engine) { engine.host.settings.rightClickOn = EvalNumber(engine) != 0; }

void cmd_delbgmvol(Engine& engine) { engine.host.settings.noMusicVolume = true; }

constexpr CommandEntry kTable[] = {
    {"getwindowsize", cmd_getwindowsize},
    {"menu_full", cmd_menu_full},
    {"menu_window", cmd_menu_window},
    {"minimizewindow", cmd_minimizewindow},
    // Definition-block settings
    {"delbgmvol", cmd_delbgmvol},
    {"menuselectcolor", cmd_menuselectcolor},
    {"menuselectvoice", cmd_menuselectvoice},
    {"rmode", cmd_rmode},
    {"settextspeed", cmd_settextspeed},
    {"versionstr", cmd_versionstr},
};

}  // namespace

const std::span<const CommandEntry> kHostCommands{kTable};

void ResetHostSettings(Engine& engine) {
  engine.host.settings.menuSelectColours = HostSettings{}.menuSelectColours;
  engine.host.settings.rightClickOn = true;
}

}  // namespace korv
