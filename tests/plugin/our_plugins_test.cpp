// The plug-ins of plugins/, as the demo uses them.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "graphics/stage_game.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// Plays a small game for each plug-in (snow, curtain, date and WebP) and checks the final window,
// the values returned to the script or the error. The pixel checks compare exact colours, and a
// run that stops with an error still leaves its last printed picture to look at.
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

int WhitePixels(const Surface& s) {
  int count = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) count += ColourAt(s, x, y) == kWhite;
  return count;
}

TEST(OurPlugins, SnowFallsAndItsDensityChanges) {
  GameFolder folder;
  folder.WriteText("0.txt", Script320("setlayer 0,40,\"snow.dll/50\"\n", R"(bg black,1
lsp 2,"*0"
print 1
wait 500
print 1
layermessage 0,"density 300"
getret %1)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[1], 300);
  EXPECT_GT(WhitePixels(run.window), 50);
  // No print follows the density message, so the bound still uses the first 50 flakes, not 300.
  EXPECT_LT(WhitePixels(run.window), 50 * 9 + 1);  // 50 flakes of at most 3 × 3
}

TEST(OurPlugins, CurtainOpensOntoTheNewPicture) {
  GameFolder folder;
  folder.WriteText("0.txt", Script320("", "bg black,1\nbg white,99,300,\"curtain.dll/v\""));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  // The whole window must be white: a strip of the old black picture left at an edge would fail.
  EXPECT_EQ(WhitePixels(run.window), 320 * 240);
  EXPECT_GE(run.elapsedMs, 300u);  // it pumped as it went (virtual time)
}

TEST(OurPlugins, DateIntoTheReturnText) {
  const GameResult run =
      RunScript(Script320("", "exec_dll \"korvdate.dll/%Y\"\ngetret $1\ngetret %1"));
  ASSERT_EQ(run.status, 0) << run.transcript;
  ASSERT_EQ(run.str[1].size(), 4u);
  // The number carries the year above its last four digits, as in 20001234 / 10000 = 2000.
  EXPECT_EQ(run.num[1] / 10000, std::atoi(run.str[1].c_str()));
}

TEST(OurPlugins, WebpPicturesThroughTheImagePlugIn) {
  GameFolder folder;
  std::filesystem::copy_file(KORV_SOURCE "/tests/plugin/red-blue.webp",
                             folder.path() / "red-blue.webp");
  folder.WriteBytes("broken.webp", "RIFF\x10\0\0\0WEBPVP8 nothing");
  folder.WriteText("0.txt", Script320("spi \"WEBP.SPI|webp\"\n", R"(bg black,1
lsp 5,":c;red-blue.webp",10,10
print 1
lsp 6,":c;broken.webp",50,50)"));
  const StageRun run = RunStageGame(folder);
  // A damaged file is a picture that cannot be read.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.transcript.find("error: 错误: 读取失败！"), std::string::npos) << run.transcript;
  // This picture was printed before the broken file stopped the run. With the sprite at x = 10,
  // red covers columns 10 and 11 and blue begins at 12.
  EXPECT_EQ(ColourAt(run.window, 10, 10), kRed);
  EXPECT_EQ(ColourAt(run.window, 11, 11), kRed);
  EXPECT_EQ(ColourAt(run.window, 12, 10), kBlue);
}

}  // namespace
}  // namespace korv::test
