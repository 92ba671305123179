// The menu bar's effects on the engine's state: the text-speed item's "!sd", the font items
// and the plug-ins' KorvGetFontType, which names the current face's place in the font menu.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "korv_plugin.h"
#include "menus/menu_bar.h"
#include "plugin_api/running_engine.h"
#include "support/script_fixture.h"

namespace korv {
namespace {

using test::ScriptFixture;

TEST(MenuBarState, TheTextSpeedItemMakesTextspeeddefaultTakeTheDialogsSpeed) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  engine.text.settings.dialogSpeed = 33;
  fixture.Commands("resetmenu\ninsertmenu \"快\",textfast\ntextspeed 5\ntextspeeddefault");
  EXPECT_EQ(engine.text.speed, -1);  // the menu's speed
  fixture.Commands("insertmenu \"速度\",textspeed\ntextspeed 5\ntextspeeddefault");
  EXPECT_EQ(engine.text.speed, 33);
}

TEST(MenuBarState, FontItemsSetTheFontAndPluginsFindItsPlace) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  engine.menus.bar.fontFaces = {"Mono A", "Mono B"};
  engine.text.settings.defaultFont = "Default";
  SetRunningEngine(&engine);
  char face[64] = {};
  std::int32_t index = -7;

  UpdateMenuBarForCommand(engine, 1);
  EXPECT_EQ(engine.text.fontSetting, "Mono B");
  EXPECT_EQ(engine.menus.bar.currentFontItem, 1);
  KorvGetFontType(face, &index);
  EXPECT_EQ(std::string(face), "Mono B");
  EXPECT_EQ(index, 1);

  UpdateMenuBarForCommand(engine, 7);  // no such item: nothing changes
  EXPECT_EQ(engine.text.fontSetting, "Mono B");

  UpdateMenuBarForCommand(engine, menu::kDefaultFont);
  EXPECT_EQ(engine.text.fontSetting, "Default");
  EXPECT_EQ(engine.menus.bar.currentFontItem, menu::kDefaultFont);
  KorvGetFontType(face, &index);
  EXPECT_EQ(std::string(face), "Default");
  EXPECT_EQ(index, 1);  // not in the list: left as it was
  SetRunningEngine(nullptr);
}

}  // namespace
}  // namespace korv
