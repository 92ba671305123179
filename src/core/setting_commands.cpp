// Definition-block settings of the interpreter, the message window, the waits and the
// lookback.
#include <string>

#include "core/core_commands.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/setting_args.h"
#include "core/setting_commands.h"

namespace korv {

// Like the other switches here it takes no argument and only turns its flag on; no command in this
// section turns one off again.
void cmd_zenkakko(Engine& engine) { engine.settings.zenkakko = true; }

void cmd_linepage(Engine& engine) { engine.settings.linepage = true; }

// The count is read once and stored twice. cmd_clickstr writes clickstrLines too, so whichever of
// the two commands runs later decides that value.
void cmd_linepage2(Engine& engine) {
  const std::int32_t lines = EvalNumber(engine);
  engine.settings.linepage2 = true;
  engine.settings.linepage2Lines = lines;
  engine.text.clickstrLines = lines;
}

// The arguments are read in script order, since the readers move one shared cursor. The characters
// wait in a local and replace the old list only after the number was read.
void cmd_clickstr(Engine& engine) {
  std::string chars = EvalString(engine);
  ExpectComma(engine);
  engine.text.clickstrLines = EvalNumber(engine);
  engine.text.settings.clickChars = std::move(chars);
}

void cmd_clickskippage(Engine& engine) { engine.text.settings.clickSkipPage = true; }

// Both strings are read before either is stored, so an error in the second argument leaves the old
// pair whole.
void cmd_setkinsoku(Engine& engine) {
  std::string start = EvalString(engine);
  ExpectComma(engine);
  std::string end = EvalString(engine);
  engine.text.settings.kinsokuStart = std::move(start);
  engine.text.settings.kinsokuEnd = std::move(end);
}

// Adds to the lists as they stand, without looking for repeats. A later setkinsoku throws the
// additions away.
void cmd_addkinsoku(Engine& engine) {
  std::string start = EvalString(engine);
  ExpectComma(engine);
  std::string end = EvalString(engine);
  engine.text.settings.kinsokuStart += start;
  engine.text.settings.kinsokuEnd += end;
}

// RunPass copies this name to text.fontSetting once the definition block has ended.
void cmd_defaultfont(Engine& engine) {
  engine.text.settings.defaultFont = FixedText(EvalString(engine));
}

void cmd_defaultspeed(Engine& engine) {
  ReadNumbers(engine, engine.text.settings.speeds);
}

void cmd_windowchip(Engine& engine) {
  engine.text.settings.windowChips.push_back(EvalNumber(engine));
}

void cmd_maxkaisoupage(Engine& engine) { engine.text.settings.lookbackPages = EvalNumber(engine); }

void cmd_lookbacksp(Engine& engine) {
  TextSettings& text = engine.text.settings;
  text.lookbackUpSprite = EvalNumber(engine);
  ExpectComma(engine);
  text.lookbackDownSprite = EvalNumber(engine);
  // Set last, so the flag is on only when both sprite numbers have been read.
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

}  // namespace korv
