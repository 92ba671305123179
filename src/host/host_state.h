// The records of the host: the window's state, what the last events were, the menu
// command identifiers and the menu and dialog settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korv {

// The window's 30 ms housekeeping timer.
inline constexpr int kHousekeepingTimer = 1;
inline constexpr int kHousekeepingIntervalMs = 30;

// Menus and dialogs.
struct HostSettings {
  int textSpeedMin = 0, textSpeedMax = 100;
  std::array<std::int32_t, 3> menuSelectColours{0xFFFFFF, 0xAAAAAA, 0x555599};
  std::array<std::string, 7> menuSelectVoices;
  bool rightClickOn = true;    // rmode; also restored by every EngineReset
  bool noMusicVolume = false;  // delbgmvol
  std::array<std::string, 2> versionTexts;
};

struct Host {
  bool fullScreen = false;
  bool menuHidden = false;        // full screen: the menu bar is detached for now
  bool menuDeleted = false;       // deletemenu: no menu bar in either mode
  bool suppressRecentre = false;  // the engine itself is changing the display mode
  bool captureF10 = false;        // the function-key handling withholds F10
  int lastEvent = -1;
  int lastEventValue = 0;
  int mouseX = 0, mouseY = 0;
  int clickX = -1, clickY = -1;
  bool quitting = false;
  HostSettings settings;
};

// Menu command identifiers the window itself sends or acts on.
namespace menu {
inline constexpr int kEnd = 40001, kFull = 40002, kWindow = 40003, kDefaultFont = 40004,
                     kSkip = 40006, kClickPage = 40007, kClickDef = 40008, kTextSlow = 40014,
                     kTextMiddle = 40015, kTextFast = 40016, kWaveOn = 40017, kWaveOff = 40018,
                     kAuto = 40019, kCdOn = 40021, kCdOff = 40022, kKidokuOn = 40025,
                     kKidokuOff = 40026, kReset = 40028, kToggleFullScreen = 40029;
inline constexpr int kVersion = 40005, kCdDrive = 40020, kVolume = 40024, kTextSpeed = 40030,
                     kAutoSpeed = 40031;

// The keywords of the menu commands (insertmenu's, and the headless "menu" input line's).
struct MenuKeyword {
  const char* keyword;
  int id;
};
inline constexpr MenuKeyword kMenuKeywords[] = {{"RESET", kReset},
                                                {"END", kEnd},
                                                {"FULL", kFull},
                                                {"WINDOW", kWindow},
                                                {"VERSION", kVersion},
                                                {"SKIP", kSkip},
                                                {"AUTO", kAuto},
                                                {"CDDRIVE", kCdDrive},
                                                {"DWAVEVOLUME", kVolume},
                                                {"WAVEON", kWaveOn},
                                                {"WAVEOFF", kWaveOff},
                                                {"CDON", kCdOn},
                                                {"CDOFF", kCdOff},
                                                {"TEXTSLOW", kTextSlow},
                                                {"TEXTMIDDLE", kTextMiddle},
                                                {"TEXTFAST", kTextFast},
                                                {"CLICKDEF", kClickDef},
                                                {"CLICKPAGE", kClickPage},
                                                {"KIDOKUON", kKidokuOn},
                                                {"KIDOKUOFF", kKidokuOff},
                                                {"TEXTSPEED", kTextSpeed},
                                                {"AUTOSPEED", kAutoSpeed}};
}  // namespace menu

}  // namespace korv
