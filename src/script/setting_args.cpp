/*
 * Turns setting arguments into the form they are stored in: a range-checked attenuation, text of
 * limited length, or lower-case text.
 */
#include "script/setting_args.h"

#include "core/engine.h"
#include "script/error.h"
#include "script/lead_byte.h"
#include "script/readers.h"

namespace korv {

int ReadAttenuation(Engine& engine) {
  const std::int32_t volume = EvalNumber(engine);
  if (volume < 0 || volume > 100)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kVolumeOutOfRange);
  return 100 - volume;
}

std::string FixedText(std::string text) {
  if (text.size() > static_cast<std::size_t>(kSettingTextCapacity))
    text.resize(kSettingTextCapacity);
  return text;
}

std::string LowerCase(std::string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The second byte of a double-byte character can equal an ASCII capital, so it is skipped
    // along with its lead byte.
    if (IsLeadByte(c))
      ++i;
    else if (c >= 'A' && c <= 'Z')
      text[i] = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace korv
