// Sound commands in a whole game run, start to end, over the headless backend.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

TEST(GameSound, CommandsRunInAGameAndStopAtItsEnd) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "se");
  folder.WriteBytes("se/a.wav", MakeLevelWav(10000, 50));
  folder.WriteBytes("m.wav", MakeLevelWav(5000, 50));
  // defsevol in the define section sets the level that getsevol reads back as 50, and nodv lets
  // the missing.wav line pass.
  folder.WriteText("0.txt",
                   "*define\ndefsevol 50\nnodv\ngame\n*start\n"
                   "getsevol %1\nbgm \"m.wav\"\ndwave 2,\"se\\a.wav\"\ndwave 3,\"missing.wav\"\n"
                   "bgmdownmode 1\nloopbgm \"m.wav\",\"m.wav\"\nmp3vol 30\ngetmp3vol %2\n"
                   "stop\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 50);
  EXPECT_EQ(result.num[2], 30);
  // The whole transcript is compared, so the missing.wav line must leave no record. The music is
  // stopped before end, while the loop music on 50 and 51 and the effect on 2 are stopped only
  // after it, in that order.
  EXPECT_EQ(result.transcript,
            "sound: music m.wav loop\n"
            "sound: 2 se\\a.wav once\n"
            "sound: 50 m.wav once\n"
            "sound: 51 m.wav loop\n"
            "sound-stop: music\n"
            "end\n"
            "sound-stop: 50\n"
            "sound-stop: 51\n"
            "sound-stop: 2\n");
}

TEST(GameSound, AMissingSoundIsAReadError) {
  // wave is the fourth line of the script, which gives line:4 in the report.
  const GameResult result = RunScript("*define\ngame\n*start\nwave \"gone.wav\"\nend\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("error: 读取错误: 无法开启档案gone.wav。\nat: 0.txt line:4"),
            std::string::npos)
      << result.transcript;
}

}  // namespace
}  // namespace korv::test
