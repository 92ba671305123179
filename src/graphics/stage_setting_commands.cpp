// Definition-block settings of the stage, the effects, the buttons and the selection.
#include <string>

#include "core/engine.h"
#include "graphics/dummy_picture.h"
#include "graphics/graphics_commands.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/setting_args.h"

namespace korv {

// Takes no argument and only raises its flag, like the other flag commands below; none of them can
// lower it again.
void cmd_windowback(Engine& engine) { engine.stage.settings.windowBack = true; }

void cmd_humanz(Engine& engine) {
  const std::int32_t z = EvalNumber(engine);
  // 0 and 999 are both accepted; the check stands before the store.
  if (z < 0 || z > 999) ReportScriptError(engine, Msg::kCaptionError, Msg::kHumanzOutOfRange);
  engine.stage.settings.humanz = z;
}

// Fills the horizontal centres that ld places its pictures around.
void cmd_humanpos(Engine& engine) { ReadNumbers(engine, engine.stage.settings.humanPos); }

void cmd_underline(Engine& engine) { engine.stage.settings.underline = EvalNumber(engine); }

void cmd_bgalia(Engine& engine) {
  std::array<int, 4> area{};
  ReadNumbers(engine, area);
  // The leading true switches the area on together with its four numbers.
  engine.stage.settings.backgroundArea = {true, area[0], area[1], area[2], area[3]};
}

void cmd_noteraseman(Engine& engine) { engine.stage.settings.notEraseMan = true; }

void cmd_effectblank(Engine& engine) { engine.stage.settings.effectBlank = EvalNumber(engine); }

void cmd_effectcut(Engine& engine) { engine.stage.settings.effectCut = true; }

void cmd_createdummy(Engine& engine) { WriteDummyPicture(engine, EvalString(engine)); }

void cmd_usewheel(Engine& engine) { engine.stage.settings.useWheel = true; }

void cmd_useescspc(Engine& engine) { engine.stage.settings.useEscSpc = true; }

void cmd_btnnowindowerase(Engine& engine) { engine.stage.settings.btnNoWindowErase = true; }

void cmd_mode_velin(Engine& engine) { engine.stage.settings.modeVelin = true; }

void cmd_mode_orla(Engine& engine) { engine.stage.settings.modeOrla = true; }

// Sets only the values that depend on the screen size, so the startup sizes must be known before
// this runs. A 640x480 screen gives the centres 160, 320 and 480, and an underline of 480 stands
// the characters on the bottom edge.
void ResetStageSettings(Engine& engine) {
  StageSettings& stage = engine.stage.settings;
  const int width = engine.startup.screenWidth;
  // The last one divides first: a width of 642 gives 160 * 3 = 480, not 481.
  stage.humanPos = {width / 4, width / 2, (width / 4) * 3};
  stage.underline = engine.startup.screenHeight;
}

}  // namespace korv
