/*
 * Puts definition-block settings back to their start values and holds the helpers with which
 * setting handlers shape their arguments. Most start values are taken from freshly built settings
 * structs, so the initialisers in settings.h stay their one source; the kinsoku lists and menu
 * words come from the engine texts, and the positions from the screen size.
 */
#include "core/settings.h"

#include "core/engine.h"
#include "core/error.h"
#include "core/lead_byte.h"
#include "core/setting_args.h"

namespace korv {

void RestorePassSettings(Engine& engine) {
  TextSettings& text = engine.text.settings;
  text.clickChars.clear();
  engine.text.clickstrLines = 0;
  text.kinsokuStart = Text(Msg::kKinsokuStartDefault);
  text.kinsokuEnd = Text(Msg::kKinsokuEndDefault);
  text.speeds = TextSettings{}.speeds;
  text.speedChoice = TextSettings{}.speedChoice;
  text.linkColours = TextSettings{}.linkColours;
  text.eraseMode = TextSettings{}.eraseMode;
  text.windowChips.clear();
  text.clickVoice.clear();
  text.pageVoice.clear();

  StageSettings& stage = engine.stage.settings;
  const int width = engine.startup.screenWidth;
  // A width of 640 gives 160, 320 and 480; 800 gives 200, 400 and 600.
  stage.humanPos = {width / 4, width / 2, (width / 4) * 3};
  stage.underline = engine.startup.screenHeight;
  stage.selectColours = StageSettings{}.selectColours;
  stage.selectVoices = {};

  engine.host.settings.menuSelectColours = HostSettings{}.menuSelectColours;
  engine.host.settings.rightClickOn = true;

  engine.sound.settings.soundPressPlugins.clear();

  PersistSettings& persist = engine.persist.settings;
  persist.saveMenuTitle = Text(Msg::kSaveMenuTitle);
  persist.loadMenuTitle = Text(Msg::kLoadMenuTitle);
  persist.slotWord = Text(Msg::kSlotWord);
  persist.saveNumber = PersistSettings{}.saveNumber;
}

int ReadAttenuation(Engine& engine) {
  const std::int32_t volume = EvalNumber(engine);
  if (volume < 0 || volume > 100)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kVolumeOutOfRange);
  return 100 - volume;
}

// The limit counts bytes, not characters.
std::string FixedText(std::string text) {
  if (text.size() > static_cast<std::size_t>(kSettingTextCapacity))
    text.resize(kSettingTextCapacity);
  return text;
}

std::string LowerCase(std::string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The second byte of a double-byte character can lie between 'A' and 'Z', as in 0x83 0x41, and
    // changing it would make another character.
    if (IsLeadByte(c))
      ++i;
    else if (c >= 'A' && c <= 'Z')
      text[i] = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace korv
