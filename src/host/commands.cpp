// The host's commands: display modes, the window size, and the menu and dialog settings.
#include "core/engine.h"
#include "host/host.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

// The menu_* commands let the events already waiting run before and after the command.
constexpr int kPumpsAroundSwitch = 50;

// Puts the command in the window's queue instead of carrying it out here, so that a script command
// takes the same path as a choice from the menu. With the default sleep the 100 pumps can take
// about 200 ms, with kFiveMs about 500 ms.
void PostMenuCommand(Engine& engine, int id, PumpSleep sleep = PumpSleep::kTwoMs) {
  Window& window = engine.platform.window;
  // Events queued earlier get their turn before the command.
  for (int i = 0; i < kPumpsAroundSwitch; ++i) window.PumpOneMessage(sleep);
  window.PostEvent(WindowEvent{.type = EventType::kMenuCommand, .value = id});
  // Gives the command time to be handled before the script goes on.
  for (int i = 0; i < kPumpsAroundSwitch; ++i) window.PumpOneMessage(sleep);
}

// The result is a variable's number, used as an index into vars.num.
int ReadNumericTarget(Engine& engine) {
  return ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetwindowsize);
}

void cmd_menu_full(Engine& engine) { PostMenuCommand(engine, menu::kFull); }
void cmd_menu_window(Engine& engine) { PostMenuCommand(engine, menu::kWindow); }
void cmd_menu_click_page(Engine& engine) { PostMenuCommand(engine, menu::kClickPage); }
void cmd_menu_click_def(Engine& engine) { PostMenuCommand(engine, menu::kClickDef); }
void cmd_menu_automode(Engine& engine) { PostMenuCommand(engine, menu::kAuto); }
void cmd_menu_dwavvol(Engine& engine) { PostMenuCommand(engine, menu::kVolume); }
void cmd_menu_cd_on(Engine& engine) { PostMenuCommand(engine, menu::kCdOn); }
void cmd_menu_cd_off(Engine& engine) { PostMenuCommand(engine, menu::kCdOff, PumpSleep::kFiveMs); }
// The handler of kEnd posts a close event in its turn, so the player is still asked before the run
// ends.
void cmd_menu_end(Engine& engine) { PostMenuCommand(engine, menu::kEnd); }
void cmd_minimizewindow(Engine& engine) { MinimizeWindow(engine); }

// Gives the sizes the game was started with, which full screen does not change.
void cmd_getwindowsize(Engine& engine) {
  const int width = ReadNumericTarget(engine);
  ExpectComma(engine);
  const int height = ReadNumericTarget(engine);
  // Both targets are read before either is written, so storing the width cannot influence how the
  // second target is read.
  engine.vars.num[width] = engine.startup.screenWidth;
  engine.vars.num[height] = engine.startup.screenHeight;
  // The values went straight into the array, so the variables' limits are applied afterwards.
  ApplyLimits(engine.vars);
}

// Definition-block settings of the menus and dialogs.

void cmd_versionstr(Engine& engine) { ReadTexts(engine, engine.host.settings.versionTexts); }

// The lower bound comes first in the script, then the upper one.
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

// Any number but 0 turns the right click on, negative ones included.
void cmd_rmode(Engine& engine) { engine.host.settings.rightClickOn = EvalNumber(engine) != 0; }

void cmd_delbgmvol(Engine& engine) { engine.host.settings.noMusicVolume = true; }

// The functions above are private to this file and are reached only through this table, so a new
// command needs its row here.
constexpr CommandEntry kTable[] = {
    {"getwindowsize", cmd_getwindowsize},
    {"menu_automode", cmd_menu_automode},
    {"menu_cd_off", cmd_menu_cd_off},
    {"menu_cd_on", cmd_menu_cd_on},
    {"menu_click_def", cmd_menu_click_def},
    {"menu_click_page", cmd_menu_click_page},
    {"menu_dwavvol", cmd_menu_dwavvol},
    {"menu_end", cmd_menu_end},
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

// The extern declaration in host.h gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file only.
const std::span<const CommandEntry> kHostCommands{kTable};

void ResetHostSettings(Engine& engine) {
  // Taken from a fresh HostSettings, so the default colours are written in one place. The text
  // speeds, voices and version texts are not touched here.
  engine.host.settings.menuSelectColours = HostSettings{}.menuSelectColours;
  engine.host.settings.rightClickOn = true;
}

}  // namespace korv
