// The files a game keeps between runs (gloval.sav, envdata, the logs) as read back from disk:
// any bytes must parse without a fault, the log never exceeds its capacity, a repaired
// environment is sane and reads back whole and the same, and what is written back parses whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "persist/environment.h"
#include "persist/global_data.h"

namespace {

bool SameRecord(const korv::EnvironmentRecord& a, const korv::EnvironmentRecord& b) {
  return a.fullScreen == b.fullScreen && a.wavesOn == b.wavesOn &&
         a.textSpeedChoice == b.textSpeedChoice && a.clickPage == b.clickPage &&
         a.fontName == b.fontName && a.cdOn == b.cdOn && a.cdDrive == b.cdDrive &&
         a.voiceAttenuation == b.voiceAttenuation && a.effectAttenuation == b.effectAttenuation &&
         a.musicAttenuation == b.musicAttenuation && a.readOnlySkip == b.readOnlySkip &&
         a.duckingMode == b.duckingMode && a.saveFolder == b.saveFolder &&
         a.autoModeTime == b.autoModeTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static auto vars = std::make_unique<korv::Variables>();
  const int border = size > 0 ? data[0] * 16 : 0;
  korv::ParseGlobalVariables(*vars, border, bytes);

  bool whole = false;
  korv::EnvironmentRecord record = korv::ParseEnvironment(bytes, &whole);
  korv::RepairEnvironment(record);
  korv::EnvironmentRecord again = record;
  if (!korv::RepairEnvironment(again) || !SameRecord(again, record)) std::abort();
  const korv::EnvironmentRecord back =
      korv::ParseEnvironment(korv::SerialiseEnvironment(record), &whole);
  if (!whole || !SameRecord(back, record)) std::abort();

  korv::NameLog log;
  const korv::LogParse parsed = korv::ParseLog(log, bytes);
  if (log.names.size() > static_cast<std::size_t>(korv::NameLog::kCapacity)) std::abort();
  if (parsed != korv::LogParse::kUnparsable) {
    korv::NameLog reread;
    if (korv::ParseLog(reread, korv::SerialiseLog(log)) != korv::LogParse::kWhole ||
        reread.names != log.names)
      std::abort();
  }
  return 0;
}
