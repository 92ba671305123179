// Definition-block settings of the message window, the waits, the lookback and the choices.
#include <string>

#include "core/engine.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "text/text_commands.h"

namespace korv {

void cmd_clickstr(Engine& engine) {
  // Held in a local, so the old set stays in place until the line count has been read.
  std::string chars = EvalString(engine);
  ExpectComma(engine);
  engine.text.clickstrLines = EvalNumber(engine);
  engine.text.settings.clickChars = std::move(chars);
}

void cmd_clickskippage(Engine& engine) { engine.text.settings.clickSkipPage = true; }

void cmd_setkinsoku(Engine& engine) {
  // Both texts are read before either set is replaced.
  std::string start = EvalString(engine);
  ExpectComma(engine);
  std::string end = EvalString(engine);
  engine.text.settings.kinsokuStart = std::move(start);
  engine.text.settings.kinsokuEnd = std::move(end);
}

void cmd_addkinsoku(Engine& engine) {
  std::string start = EvalString(engine);
  ExpectComma(engine);
  std::string end = EvalString(engine);
  // InCharacterSet matches two-byte characters at even offsets. Appending 4 bytes to a 4-byte set
  // puts the new characters at 4 and 6; a single-byte character would shift the ones after it to
  // odd offsets.
  engine.text.settings.kinsokuStart += start;
  engine.text.settings.kinsokuEnd += end;
}

void cmd_defaultfont(Engine& engine) {
  engine.text.settings.defaultFont = FixedText(EvalString(engine));
}

void cmd_defaultspeed(Engine& engine) { ReadNumbers(engine, engine.text.settings.speeds); }

void cmd_windowchip(Engine& engine) {
  // Adds to the list on each call, and duplicates stay.
  engine.text.settings.windowChips.push_back(EvalNumber(engine));
}

// CommitPage applies the limit, so a lower one drops old pages at the next commit; a negative one
// counts as 0.
void cmd_maxkaisoupage(Engine& engine) { engine.text.settings.lookbackPages = EvalNumber(engine); }

void cmd_lookbacksp(Engine& engine) {
  TextSettings& text = engine.text.settings;
  text.lookbackUpSprite = EvalNumber(engine);
  ExpectComma(engine);
  text.lookbackDownSprite = EvalNumber(engine);
  // From here on LoadLookbackButtons returns without loading its pictures.
  text.lookbackSprites = true;
}

void cmd_clickvoice(Engine& engine) {
  std::string click = EvalString(engine);
  ExpectComma(engine);
  std::string page = EvalString(engine);
  engine.text.settings.clickVoice = std::move(click);
  engine.text.settings.pageVoice = std::move(page);
}

void cmd_ctrlalt(Engine& engine) { engine.text.settings.ctrlAltSkip = true; }

void cmd_mode_ext(Engine& engine) { engine.text.settings.keepAutoModeMenu = true; }

void cmd_selectcolor(Engine& engine) {
  ReadColours(engine, engine.selection.settings.colours, Msg::kBadSelectcolor);
}

void cmd_selectvoice(Engine& engine) { ReadTexts(engine, engine.selection.settings.voices); }

void ResetTextSettings(Engine& engine) {
  TextSettings& text = engine.text.settings;
  text.clickChars.clear();
  engine.text.clickstrLines = 0;
  text.kinsokuStart = Text(Msg::kKinsokuStartDefault);
  text.kinsokuEnd = Text(Msg::kKinsokuEndDefault);
  // Taken from a fresh TextSettings, so the start values are kept in the struct alone.
  text.speeds = TextSettings{}.speeds;
  text.speedChoice = TextSettings{}.speedChoice;
  text.linkColours = TextSettings{}.linkColours;
  text.eraseMode = TextSettings{}.eraseMode;
  // Emptied because windowchip appends; a further pass would otherwise list its sprites twice.
  text.windowChips.clear();
  text.clickVoice.clear();
  text.pageVoice.clear();
  // Resets colours and voices but leaves the stored texts and labels. Text settings not named in
  // this function, such as lookbackPages and clickSkipPage, keep their values.
  engine.selection.settings = SelectionSettings{};
}

}  // namespace korv
