// The menu's VERSION: the game's two version lines in a message box, or the debug form.
#include <array>
#include <string>

#include "core/engine.h"
#include "menus/dialogs.h"
#include "menus/menus.h"
#include "script/messages.h"

namespace korv {

void ShowVersion(Engine& engine) {
  // With the debug marker file the author sets a variable instead.
  if (engine.startup.debugMarker) {
    SetVariableFromDialogs(engine);
    return;
  }
  const std::array<std::string, 2>& lines = engine.host.settings.versionTexts;
  std::string text = lines[0].empty() && lines[1].empty() ? std::string("korv") : lines[0];
  if (!lines[1].empty()) text += "\n" + lines[1];
  engine.platform.dialogs.MessageBox(Text(Msg::kCaptionVersion), text, MessageBoxKind::kOk);
}

}  // namespace korv
