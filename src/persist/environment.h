// The player's settings kept in "envdata" in the game folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

struct Engine;

struct EnvironmentRecord {
  std::int32_t fullScreen = 0;
  std::int32_t wavesOn = 1;
  std::int32_t textSpeedChoice = 1;  // 0 slow, 1 middle, 2 fast
  std::int32_t clickPage = 0;
  std::string fontName;
  std::int32_t cdOn = 1;
  std::string cdDrive;
  std::int32_t voiceAttenuation = 0;
  std::int32_t effectAttenuation = 0;
  std::int32_t musicAttenuation = 0;
  std::int32_t readOnlySkip = 1;
  std::int32_t duckingMode = 0;
  std::string saveFolder;
  std::int32_t autoModeTime = 0;  // as stored: 99999 stands for 0, 0 for "not stored"
};

std::string SerialiseEnvironment(const EnvironmentRecord& record);
// Fields past the end of the bytes stay 0 or empty; whole tells whether every field was there.
EnvironmentRecord ParseEnvironment(std::string_view bytes, bool* whole = nullptr);
// Puts the defaults in place of fields no engine writes (a switch other than 0 or 1, a level
// out of 0 to 100, control bytes in a name); false when there was one.
bool RepairEnvironment(EnvironmentRecord& record);

// The record of the engine's current settings.
EnvironmentRecord CaptureEnvironment(const Engine& engine);
// Before the script runs: only the save folder of "envdata".
void LoadEnvironmentFolder(Engine& engine);
// After the definition block: every field of "envdata" applied.
void LoadEnvironment(Engine& engine);

}  // namespace korv
