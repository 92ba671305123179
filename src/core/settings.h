// Definition-block settings, one struct per subsystem that reads them. Each subsystem's state
// struct holds its own (engine.text.settings, engine.stage.settings, …); the core keeps
// those of subsystems without a state struct yet. Member initialisers are the start values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

struct Engine;

inline constexpr int kSettingListCapacity = 50;  // soundpressplgin entries
inline constexpr int kSettingTextCapacity = 255;  // fixed 256-byte text fields

// The default font face, "ＭＳ ゴシック" as code page 932 bytes: the face name a Windows
// system knows it by.
inline constexpr const char* kDefaultFontFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Message window, waits and lookback.
struct TextSettings {
  std::string clickChars;  // two-byte characters followed by a click wait
  bool clickSkipPage = false;
  std::string kinsokuStart;  // characters that may not start a line (restored each pass)
  std::string kinsokuEnd;    // characters that may not end a line
  std::string defaultFont = kDefaultFontFace;
  std::array<int, 3> speeds{40, 10, 0};  // slow, middle, fast: milliseconds per character
  std::vector<int> windowChips;          // sprites shown and hidden with the window
  int lookbackPages = 16;
  bool lookbackSprites = false;
  int lookbackUpSprite = 0, lookbackDownSprite = 0;
  std::string clickVoice, pageVoice;
  bool ctrlAltSkip = false;
  bool keepAutoModeMenu = false;  // mode_ext
  // Restored by each pass, not by the game-start reset: a player's speed choice survives it.
  int speedChoice = 1;  // index into speeds
  std::array<std::int32_t, 2> linkColours{0xFFFF00, 0x88FFFF};  // normal, highlighted
  int eraseMode = 1;  // 0 never hide, 1 hide, 2 hide except before ld, cl and tal
};

struct BackgroundArea {
  bool on = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// Stage, effects, buttons and selection.
struct StageSettings {
  bool windowBack = false;
  int humanz = 499;
  std::array<int, 3> humanPos{160, 320, 480};  // left, centre, right (from the screen width)
  int underline = 480;                         // the screen height
  BackgroundArea backgroundArea;
  bool notEraseMan = false;
  int effectBlank = 30;
  bool effectCut = false;
  std::array<std::int32_t, 2> selectColours{0xFFFFFF, 0xAAAAAA};  // normal, highlighted
  std::array<std::string, 3> selectVoices;
  bool useWheel = false;
  bool useEscSpc = false;
  bool btnNoWindowErase = false;
  bool modeVelin = false;
  bool modeOrla = false;
};

// Sound channels. Attenuations run from 0 (loud) to 100 (silent).
struct SoundSettings {
  int voiceAttenuation = 0;
  int effectAttenuation = 0;  // channels 1 to 49
  int musicAttenuation = 0;
  bool noMissingEffectError = false;  // nodv
  bool waveDemo = false;
  std::vector<std::string> soundPressPlugins;  // lower case
};

// Save slots, global data and the logs.
struct PersistSettings {
  std::string saveDir;  // empty: the working folder
  std::string saveMenuTitle, loadMenuTitle, slotWord;  // set each pass from the engine texts
  int saveNumber = 9;
  bool globalOn = false;
  bool labelLogOn = false;
  bool kidokuSkip = false;
};

// Menus and dialogs.
struct HostSettings {
  int textSpeedMin = 0, textSpeedMax = 100;
  std::array<std::int32_t, 3> menuSelectColours{0xFFFFFF, 0xAAAAAA, 0x555599};
  std::array<std::string, 7> menuSelectVoices;
  bool rightClickOn = true;  // rmode; also restored by every EngineReset
  bool noMusicVolume = false;  // delbgmvol
  std::array<std::string, 2> versionTexts;
};

// A layer plug-in bound by setlayer; the plug-in subsystem looks its entry points up.
struct LayerDefinition {
  bool defined = false;
  int intervalMs = 0;
  std::string library;   // before the first "/"
  std::string argument;  // after it
};
inline constexpr int kLayerCount = 32;

// Settings of the core itself and of subsystems without a state struct of their own.
struct CoreSettings {
  // Read by the interpreter loop.
  bool zenkakko = false;
  bool linepage = false;
  bool linepage2 = false;
  int linepage2Lines = 0;
  // Read by ReportScriptError.
  bool errorSave = false;
  // Read by the plug-in subsystem.
  std::array<LayerDefinition, kLayerCount> layers;
};

// Puts the settings restored by each pass back to their start values; called after the
// script is loaded (the standing-character positions follow its screen size).
void RestorePassSettings(Engine& engine);

}  // namespace korv
