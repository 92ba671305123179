// MIDI through the synthesiser in pull mode, from a file the test writes.
#include <cmath>

#include <gtest/gtest.h>

#include "audio/channels.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

// LeftAt gives -32768 for a frame it does not hold, which would count here as a peak of 32768, so
// the window must lie inside the time already mixed.
double Peak(AudioFixture& f, int fromMs, int toMs) {
  double peak = 0;
  for (int ms = fromMs; ms < toMs; ++ms) peak = std::max(peak, std::fabs(f.LeftAt(ms)));
  return peak;
}

TEST(Midi, PlaysThroughTheSynthesiserAndStops) {
  AudioFixture f;
  f.Write("bgm/song.mid", MakeMidi());
  f.Run(R"(play "bgm\song.mid")");
  const int start = f.MixedMs();
  f.Sleep(400);
  // The note is held for about 500 ms, so the whole window lies inside it.
  EXPECT_GT(Peak(f, start + 50, start + 350), 200.0);
  f.Run("playstop");
  const int stopped = f.MixedMs();
  f.Sleep(100);
  EXPECT_EQ(Peak(f, stopped + 10, stopped + 90), 0.0);
  const std::string t = f.transcript();
  EXPECT_NE(t.find("sound: midi bgm\\song.mid loop\nsound-stop: midi\n"), std::string::npos) << t;
}

TEST(Midi, DamagedFilesAndOtherKindsWithoutAPlugIn) {
  AudioFixture f;
  f.Write("bad.mid", "MThd garbage");
  // Valid MIDI data under an unknown ending: the contents alone do not get it played.
  f.Write("song.xyz", MakeMidi());
  EXPECT_EQ(f.RunForError(R"(playonce "bad.mid")"), "");
  f.Sleep(50);
  EXPECT_EQ(f.RunForError(R"(play "song.xyz")"), "读取错误: 无法开启档案song.xyz。");
}

}  // namespace
}  // namespace korv::test
