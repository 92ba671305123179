// Layer, transition and image plug-ins in whole games, with the test plug-in.
#include <gtest/gtest.h>

#include "graphics/stage_game.h"
#include "plugin/test_plugin.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// Runs short scripts that name korvtest.dll in setlayer, in a transition of kind 99 or in spi, and
// judges the plug-in by what the run leaves behind. RunStageGame gives the final window for pixel
// checks, RunScript the script's variables and transcript. What the library was asked to do comes
// from the event log behind TestPluginEvents, read once the run has ended.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Three columns, each 10 pixels wide. The tests probe x = 15, in the green one, because the blue
// column could not be told from the blue layer.
Surface Cells() {
  return MakePicture(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
}

TEST(LayerPlugins, DrawnInTheirSpriteSlotsPlace) {
  GameFolder folder;
  WriteBmp(folder, "cells.bmp", Cells());
  folder.WriteText("0.txt", Script320("setlayer 3,0,\"korvtest.dll/x\"\n", R"(bg white,1
lsp 20,"cells.bmp",0,100
lsp 10,"*3"
lsp 5,"cells.bmp",0,0
layermessage 3,"colour 0 0 255"
print 1)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 15, 5), kGreen);   // sprite 5 is above the layer
  EXPECT_EQ(ColourAt(run.window, 15, 105), kBlue);  // sprite 20 is under it
  EXPECT_EQ(ColourAt(run.window, 200, 200), kBlue);
}

TEST(LayerPlugins, HiddenOrOutOfRangeLayersDrawNothing) {
  GameFolder folder;
  // Layer 3 exists but its sprite is hidden, while 32 and -1 are no layer numbers. The run must
  // still end with status 0: a bad number in a sprite is not an error.
  folder.WriteText("0.txt", Script320("setlayer 3,0,\"korvtest.dll/x\"\n", R"(bg white,1
lsph 10,"*3"
lsp 11,"*32"
lsp 12,"*-1"
print 1)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 200, 200), kWhite);
}

struct TimerCase {
  const char* name;
  int interval;
  const char* sprite;  // how the layer's slot is loaded
  int least, most;     // Timer calls over a 1000 ms wait (virtual time)
};

class LayerTimer : public testing::TestWithParam<TimerCase> {};

TEST_P(LayerTimer, CalledWhileShownAfterEachInterval) {
  const TimerCase& c = GetParam();
  // The timer message answers with the count, so getret has to come right after it.
  const GameResult run = RunScript(Script320(
      "setlayer 0," + std::to_string(c.interval) + ",\"korvtest.dll/t\"\n",
      std::string(c.sprite) + "\nprint 1\nwait 1000\nlayermessage 0,\"timer\"\ngetret %1"));
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_GE(run.num[1], c.least);
  EXPECT_LE(run.num[1], c.most);
}

// An interval of 100 fits at most 1000 / 100 = 10 times into the wait, and 8 leaves room for two
// fewer. Interval 0, a hidden sprite and no sprite must each give exactly 0.
const TimerCase kTimerCases[] = {
    {"Every100", 100, "lsp 0,\"*0\"", 8, 10},
    {"Never", 0, "lsp 0,\"*0\"", 0, 0},
    {"HiddenSlot", 100, "lsph 0,\"*0\"", 0, 0},
    {"NoSlot", 100, "", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Intervals, LayerTimer, testing::ValuesIn(kTimerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerPlugins, MessagesSetTheResults) {
  // Only the first slash separates the library from its argument; the rest arrives whole.
  const GameResult run = RunScript(Script320("setlayer 1,0,\"korvtest.dll/arg/with/slash\"\n",
                                             R"(layermessage 1,"events"
getret $1
getret %1
layermessage 1,"colour 1 2 3"
getret $2)"));
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.str[1], "init arg/with/slash;");
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.str[2], "");
}

TEST(LayerPlugins, MessageErrors) {
  for (const char* line :
       {"layermessage 2,\"x\"", "layermessage 32,\"x\"", "layermessage -1,\"x\""}) {
    const GameResult run = RunScript(Script320("", line));
    EXPECT_NE(run.transcript.find("error: 错误: 此Layer没有讯息参数。"), std::string::npos)
        << line << "\n"
        << run.transcript;
  }
}

struct LifeCase {
  const char* name;
  std::string game;
  const char* events;
};

class LayerLife : public testing::TestWithParam<LifeCase> {};

// Initialize at game, Finalize once whichever way the game ends.
TEST_P(LayerLife, FinalizedOncePerInitialisation) {
  const LifeCase& c = GetParam();
  // The status is not checked, since the ScriptError row ends in an error; the event log decides.
  RunScript(Script320("setlayer 7,0,\"korvtest.dll/go\"\n", c.game));
  EXPECT_EQ(TestPluginEvents(), c.events);
}

// Definereset asks for the number of initialisations. It is 1 on the first pass, so the layer is
// finalized and the game starts afresh; on the second it is no longer 1 and the script runs out,
// giving two pairs.
const LifeCase kLifeCases[] = {
    {"End", "", "init go;final;"},
    {"ScriptError", "layermessage 9,\"x\"", "init go;final;"},
    {"InputExhausted", "click", "init go;final;"},
    {"Definereset", "layermessage 7,\"inits\"\ngetret %1\nif %1 == 1 definereset",
     "init go;final;init go;final;"},
};
INSTANTIATE_TEST_SUITE_P(Endings, LayerLife, testing::ValuesIn(kLifeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransitionPlugins, Kind99RunsTheLibrarysEffect) {
  GameFolder folder;
  folder.WriteText("0.txt", Script320("", "bg white,99,500,\"korvtest.dll/soft/edge\""));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("effect: 99 500"), std::string::npos) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 0, 0), kWhite);
  EXPECT_EQ(ColourAt(run.window, 319, 239), kWhite);
  // The rectangle is the whole 320 × 240 screen, and 500 comes from the bg statement.
  EXPECT_EQ(TestPluginEvents(), "effect 0 0 320 240 soft/edge 500 1;");
}

TEST(TransitionPlugins, ALibraryWithoutEffectStops) {
  for (const char* library : {"nosuch.dll", "oggdec.dll", ""}) {
    const GameResult run =
        RunScript(Script320("", std::string("bg white,99,500,\"") + library + "\""));
    EXPECT_NE(run.transcript.find("error: 错误: 效果使用的DLL指定错误。"), std::string::npos)
        << library << "\n"
        << run.transcript;
  }
}

TEST(ImagePlugins, GetPictureFromAFile) {
  GameFolder folder;
  // The content is no picture, so the pixels can only come from the plug-in that spi ties to kt.
  folder.WriteBytes("x.kt", "anything");
  folder.WriteText("0.txt", Script320("spi \"korvtest.dll|kt\"\n",
                                      "bg black,1\nlsp 5,\":c;x.kt\",4,4\nprint 1"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 4, 4), kBlue);
  EXPECT_EQ(ColourAt(run.window, 5, 4), kRed);
}

}  // namespace
}  // namespace korv::test
