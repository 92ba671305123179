// The exports as the test plug-in (tests/plugin/korvtest.c) sees them: each command of its
// KorvPlugInMain calls some and hands back what it read, through getret.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/pack.h"
#include "core/dispatch.h"
#include "graphics/bmp_writer.h"
#include "graphics/stage.h"
#include "graphics/stage_game.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Three 10 × 10 cells: red, green, blue.
Surface Cells() {
  return MakePicture(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
}

class Exports : public testing::Test, public ScriptFixture {
 protected:
  Exports() {
    engine().startup.screenWidth = 320;
    engine().startup.screenHeight = 240;
    CreateScreenSurfaces(engine());
    const auto folder = nullPlatform().gameFolder();
    std::ofstream(folder / "cells.bmp", std::ios::binary) << EncodeBmpFile(Cells());
    nullPlatform().files().Refresh();
  }
  // Runs one command of the test plug-in; the text it returned.
  std::string Run(const std::string& command) {
    Commands("exec_dll \"korvtest.dll/" + command + "\"");
    return Cp936ToUtf8(engine().results.text);
  }
  std::int32_t number() { return engine().results.number; }
  Surface& display() { return engine().stage.displayFrame; }
  Surface& work() { return engine().stage.workFrame; }
};

TEST_F(Exports, WindowAndFrames) {
  EXPECT_EQ(Run("size"), "320x240");
  EXPECT_EQ(number(), 1);  // KorvGetWindow is the handle the plug-in was given
  EXPECT_EQ(Run("dc"), "320 240 960 24|320 240 960 24");
  EXPECT_EQ(number(), 1);  // two frames with pixels
}

TEST_F(Exports, FillClearAndBackground) {
  Run("fill 255 0 0");
  EXPECT_EQ(ColourAt(display(), 0, 0), kRed);
  EXPECT_EQ(ColourAt(display(), 319, 239), kRed);
  Run("clear");
  EXPECT_EQ(ColourAt(display(), 5, 5), 0u);
  Commands("bg white,1");
  Run("fill 0 0 255");
  EXPECT_EQ(Run("bg"), "");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(ColourAt(display(), 160, 120), kWhite);
  Run("fill 0 0 255");
  Run("bg2 160 120 50 50 0");  // half size, centred
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(ColourAt(display(), 160, 120), kWhite);
  EXPECT_EQ(ColourAt(display(), 10, 10), kBlue);
}

// The window shows what KorvRefreshWindow presented; drawing after it, with a result of 0,
// stays off the window.
TEST_F(Exports, RefreshPresentsTheDisplayFrame) {
  Run("refresh");
  EXPECT_EQ(ColourAt(engine().stage.shown, 10, 10), kGreen);
  EXPECT_EQ(ColourAt(display(), 10, 10), kRed);
  EXPECT_FALSE(engine().plugins.windowHeld);
  Run("fill 0 0 255");  // a result of 1: the window is repainted from the display frame
  EXPECT_EQ(ColourAt(engine().stage.shown, 10, 10), kBlue);
}

TEST_F(Exports, SpritesDrawnIntoTheDisplayFrame) {
  Commands("lsp 5,\":c/3,0,0;cells.bmp\",0,0");
  Run("clear");
  Run("sp 5 1 255 100 100");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(ColourAt(display(), 100, 100), kGreen);
  EXPECT_EQ(ColourAt(display(), 110, 100), 0u);
  EXPECT_EQ(engine().stage.sprites[5].surface.cell, 1);
  Run("sp 5 9 255 0 0");  // the cell is limited to the sprite's cells
  EXPECT_EQ(engine().stage.sprites[5].surface.cell, 2);
  EXPECT_EQ(ColourAt(display(), 0, 0), kBlue);
  Run("clear");
  Run("sp 5 0 -1 50 50");  // alpha −1 is 0: nothing shows
  EXPECT_EQ(ColourAt(display(), 50, 50), 0u);
  Run("sp2 5 0 255 200 200 200 200 0");  // twice the size, centred
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(ColourAt(display(), 200, 200), kRed);
  EXPECT_EQ(ColourAt(display(), 191, 191), kRed);
  EXPECT_EQ(ColourAt(display(), 178, 200), 0u);
}

TEST_F(Exports, RenderSpriteDrawsIntoTheWorkFrameWithinItsBox) {
  Commands("lsp 5,\":c/3,0,0;cells.bmp\",0,0");
  std::fill(work().pixels.begin(), work().pixels.end(), 0);
  Run("render 5 2 20 30 -1");
  EXPECT_EQ(ColourAt(work(), 20, 30), kBlue);
  EXPECT_EQ(ColourAt(work(), 29, 39), kBlue);
  EXPECT_EQ(ColourAt(work(), 30, 30), 0u);
  EXPECT_EQ(engine().stage.sprites[5].surface.alpha, -1);
  Run("render 5 0 60 30 9999");  // the alpha is clamped to 255
  EXPECT_EQ(engine().stage.sprites[5].surface.alpha, 255);
  EXPECT_EQ(ColourAt(work(), 60, 30), kRed);
  Run("render 5 0 100 30 128");
  EXPECT_EQ(ColourAt(work(), 100, 30), 0x800000u);
}

TEST_F(Exports, SpriteDataAndCopies) {
  Commands("lsp 5,\":c/3,0,0;cells.bmp\",0,0");
  EXPECT_EQ(Run("data 5"), "10 10 3");
  EXPECT_EQ(Run("data 1000"), "-7 -7 -7");
  // A 3 × 2 target: the picture's top-left corner, the row padding and a guard untouched.
  EXPECT_EQ(Run("blt 5"), "0000ff 0000ff ee ee ee");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(Run("blt 1000"), "eeeeee eeeeee ee ee ee");
  EXPECT_EQ(number(), 0);
  Commands("bg white,1");
  EXPECT_EQ(Run("bltbg"), "ffffff ffffff ee ee ee");
  EXPECT_EQ(number(), 1);
}

TEST_F(Exports, SpriteNumbersOutsideTheTableDoNothing) {
  EXPECT_EQ(Run("badsprites"), "-7 -7 -7");
  EXPECT_EQ(number(), 0);
}

TEST_F(Exports, PicturesByTag) {
  EXPECT_EQ(Run("dib cells.bmp"), "30 10 0 00");
  EXPECT_EQ(number(), 1);  // FreeDIB zeroed the record
  Commands("noloaderror");
  EXPECT_EQ(Run("dib missing.bmp"), "0 0 0 00");
}

TEST_F(Exports, AMissingPictureStopsTheScriptOnceThePlugInHasReturned) {
  const CaughtError error = CatchScriptError([&] { Run("dib missing.bmp"); });
  EXPECT_TRUE(error.thrown);
  EXPECT_EQ(error.caption, "读取错误");
  EXPECT_EQ(engine().plugins.callDepth, 0);
  EXPECT_FALSE(engine().plugins.heldFault);
}

TEST_F(Exports, ArchivedFiles) {
  const auto folder = nullPlatform().gameFolder();
  std::ofstream(folder / "arc.kpa", std::ios::binary)
      << BuildKpaArchive({PackedEntry{"data\\a.txt", 0, "hello", 5}});
  nullPlatform().files().Refresh();
  Commands("kpa");
  BuildArchiveIndex(engine());
  const std::string found = Run("kpa data\\a.txt");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(found.substr(0, found.find(' ')), "arc.kpa");
  EXPECT_EQ(Run("kpa absent.txt"), " -1 -1");
  EXPECT_EQ(number(), 0);
}

TEST_F(Exports, ArchivePathsOf260BytesOrMoreAreRefused) {
  const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e');
  const auto folder = nullPlatform().gameFolder() / deep;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "arc.kpa", std::ios::binary)
      << BuildKpaArchive({PackedEntry{"a.txt", 0, "hello", 5}});
  nullPlatform().files().Refresh();
  Commands("kpadir \"" + std::string(150, 'd') + "\\" + std::string(150, 'e') + "\\\"");
  Commands("kpa");
  BuildArchiveIndex(engine());
  ASSERT_TRUE(FindInArchive(engine(), "a.txt"));
  EXPECT_EQ(Run("kpa a.txt"), " -1 -1");
  EXPECT_EQ(number(), 0);
}

TEST_F(Exports, FontNameIsCutAt31Bytes) {
  Commands("font \"abcdefghijklmnopqrstuvwxyz0123456789\"");
  EXPECT_EQ(Run("font"), "31 77 x");  // the index stays: no font list
}

TEST_F(Exports, ReturnTextScratchIsZeroFilledAndCutAt255) {
  EXPECT_EQ(Run("long"), std::string(255, 'a'));
  EXPECT_EQ(number(), 4096 - 300);
}

TEST_F(Exports, DoEventsPumpsUntilNothingIsHeld) {
  Run("events 5");
  EXPECT_EQ(number(), 5);
}

TEST_F(Exports, ExecDllArguments) {
  EXPECT_EQ(CatchScriptError([&] { Commands("exec_dll \"nosuch.dll/size\""); }),
            Fault("错误", "对exec_dll的DLL指定不正确。"));
  // A library without the entry point.
  EXPECT_EQ(CatchScriptError([&] { Commands("exec_dll \"oggdec.dll\""); }),
            Fault("错误", "对exec_dll的DLL指定不正确。"));
  EXPECT_EQ(CatchScriptError([&] { Commands("exec_dll \"\""); }),
            Fault("错误", "对exec_dll的DLL指定不正确。"));
  Run("unknown/with/slashes");
  EXPECT_EQ(number(), -1);
}

}  // namespace
}  // namespace korv::test
