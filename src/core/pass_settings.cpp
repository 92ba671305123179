// The settings each pass of the definition block starts from.
#include "core/engine.h"
#include "core/startup.h"
#include "script/messages.h"

namespace korv {

// Puts text, stage, selection, host, sound and save-menu settings back to their starting values.
// These come from the defaults of the settings types, from the message texts and from the screen
// size, which has to be set before this runs. Apart from the selection settings, groups are reset
// field by field, so a field not named here keeps its value.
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
  // Divided before multiplying: a width of 642 gives 160, 321 and 480.
  stage.humanPos = {width / 4, width / 2, (width / 4) * 3};
  stage.underline = engine.startup.screenHeight;
  engine.selection.settings = SelectionSettings{};

  engine.host.settings.menuSelectColours = HostSettings{}.menuSelectColours;
  engine.host.settings.rightClickOn = true;

  engine.sound.settings.soundPressPlugins.clear();

  PersistSettings& persist = engine.persist.settings;
  persist.saveMenuTitle = Text(Msg::kSaveMenuTitle);
  persist.loadMenuTitle = Text(Msg::kLoadMenuTitle);
  persist.slotWord = Text(Msg::kSlotWord);
  persist.saveNumber = PersistSettings{}.saveNumber;
}

}  // namespace korv
