// Definition-block settings of the interpreter loop.
#include "core/core_commands.h"
#include "core/engine.h"
#include "script/readers.h"

namespace korv {

// Definition-block commands that record their choice in the engine's settings for later use.
void cmd_zenkakko(Engine& engine) { engine.settings.zenkakko = true; }

void cmd_linepage(Engine& engine) { engine.settings.linepage = true; }

void cmd_linepage2(Engine& engine) {
  const std::int32_t lines = EvalNumber(engine);
  engine.settings.linepage2 = true;
  engine.settings.linepage2Lines = lines;
  // RestorePassSettings puts this second copy back to 0 and leaves the two fields above alone.
  engine.text.clickstrLines = lines;
}

}  // namespace korv
