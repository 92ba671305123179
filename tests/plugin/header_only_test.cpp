// A plug-in written from include/korv_plugin.h alone, as an author outside korv would: it
// builds with nothing but that header and a C compiler, and runs.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "graphics/stage.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

// Writes a small C plug-in into the game folder, compiles it with the system's compiler, runs it
// through exec_dll and checks the number, text and pixels it leaves behind. The build must come
// before the file refresh, and the screen surfaces before the command, because the plug-in draws
// on them.
class HeaderOnly : public testing::Test, public ScriptFixture {};

TEST_F(HeaderOnly, APlugInBuiltFromThePublicHeaderRuns) {
  const auto folder = nullPlatform().gameFolder();
  std::ofstream(folder / "mine.c") << R"(#include <stdio.h>
#include <korv_plugin.h>
KORV_PLUGIN_ENTRY int32_t KorvPlugInMain(void* module, KorvWindow window, const char* argument,
                                         int32_t* returnNumber, char* returnText) {
  int32_t width = 0, height = 0;
  (void)module, (void)window;
  KorvGetWindowSize(&width, &height);
  DrawFill(1, 2, 3);
  *returnNumber = width * height;
  snprintf(returnText, 64, "got %s", argument);
  return 1;
}
)";
  // With -Werror, a warning raised by the public header fails the test too.
  const std::string command =
      "cc -std=c99 -Wall -Werror -shared -fPIC -I '" KORV_SOURCE "/include' -o '" +
      (folder / "mine.so").string() + "' '" + (folder / "mine.c").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  nullPlatform().files().Refresh();
  engine().startup.screenWidth = 320;
  engine().startup.screenHeight = 240;
  CreateScreenSurfaces(engine());
  // The library on disk is mine.so: the command finds it despite the capital and the .dll ending.
  Commands("exec_dll \"Mine.dll/hello\"");
  EXPECT_EQ(engine().results.number, 320 * 240);
  EXPECT_EQ(engine().results.text, "got hello");
  const std::uint8_t* pixel = engine().stage.displayFrame.RowFromTop(0);
  // Pixels are stored blue first, so DrawFill(1, 2, 3) leaves bytes 3, 2, 1.
  EXPECT_EQ(pixel[0] | pixel[1] << 8 | pixel[2] << 16, 0x010203);
}

}  // namespace
}  // namespace korv::test
