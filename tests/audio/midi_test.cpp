// MIDI through the synthesiser in pull mode, from a file the test writes.
#include <cmath>

#include <gtest/gtest.h>

#include "audio/channels.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

// One track: middle C held for about half a second (480 ticks a beat, 120 beats a minute).
std::string MakeMidi() {
  const std::string track = std::string("\x00\x90\x3C\x64", 4) +
                            std::string("\x83\x60\x80\x3C\x00", 5) +
                            std::string("\x00\xFF\x2F\x00", 4);
  std::string out = "MThd";
  out += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10);
  out += "MTrk";
  PutLe32(out, 0);
  const std::uint32_t length = static_cast<std::uint32_t>(track.size());
  out.resize(out.size() - 4);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
  return out + track;
}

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
  f.Write("song.xyz", MakeMidi());
  EXPECT_EQ(f.RunForError(R"(playonce "bad.mid")"), "");
  f.Sleep(50);
  EXPECT_EQ(f.RunForError(R"(play "song.xyz")"), "读取错误: 无法开启档案song.xyz。");
}

}  // namespace
}  // namespace korv::test
