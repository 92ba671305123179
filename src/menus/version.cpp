// The menu's VERSION: the game's two version lines in a message box.
#include <array>
#include <string>

#include "core/engine.h"
#include "menus/menus.h"
#include "script/messages.h"

namespace korv {

void ShowVersion(Engine& engine) {
  const std::array<std::string, 2>& lines = engine.host.settings.versionTexts;
  std::string text = lines[0].empty() && lines[1].empty() ? std::string("korv") : lines[0];
  if (!lines[1].empty()) text += "\n" + lines[1];
  engine.platform.dialogs.MessageBox(Text(Msg::kCaptionVersion), text, MessageBoxKind::kOk);
}

}  // namespace korv
