// Ogg Vorbis on the sound buffers (through the bundled decoder module) and as music (through
// the media decoder), from tones the test encodes.
#include <cmath>

#include <gtest/gtest.h>

#include "audio/channels.h"
#include "audio_fixture.h"
#include "ogg_tone.h"

namespace korv::test {
namespace {

// Root mean square of the left channel, read once a millisecond from fromMs up to but not
// including toMs. The range must hold at least one millisecond, or the division is 0 / 0 and gives
// NaN.
double Rms(AudioFixture& f, int fromMs, int toMs) {
  double sum = 0;
  int count = 0;
  for (int ms = fromMs; ms < toMs; ++ms, ++count) sum += std::pow(f.LeftAt(ms), 2.0);
  return std::sqrt(sum / count);
}

TEST(Ogg, AnEffectDecodesThroughTheModuleAndLastsAtLeastASecond) {
  AudioFixture f;
  f.Write("se/tone.ogg", MakeOggTone(300));
  f.Run(R"(dwave 2,"se\tone.ogg")");
  ASSERT_TRUE(f.engine().sound.libraries.decoder.loaded);
  ASSERT_TRUE(f.engine().sound.buffers.slots[2].exists);
  const int start = f.MixedMs();
  f.Sleep(900);
  // The window leaves out 20 ms at each end of the 300 ms tone. A sine peaking at 16384 has an RMS
  // of about 11585, so the floor of 4915 leaves room for lossy coding but not for silence.
  EXPECT_GT(Rms(f, start + 20, start + 280), 0.5 * 16384 * 0.6);  // the tone is there
  EXPECT_LT(Rms(f, start + 400, start + 880), 50.0);              // then silence
  EXPECT_TRUE(IsChannelPlaying(f.engine(), 2));                   // a whole second
  // 900 + 200 ms takes the clock past the one second that the short effect is held for.
  f.Sleep(200);
  EXPECT_FALSE(IsChannelPlaying(f.engine(), 2));
}

TEST(Ogg, MusicDecodesThroughTheMediaRoute) {
  AudioFixture f;
  f.Write("bgm/theme.ogg", MakeOggTone(500));
  f.Run(R"(mp3loop "bgm\theme.ogg")");
  const int start = f.MixedMs();
  f.Sleep(1200);
  // The tone is 500 ms long, so sound between 550 and 950 ms can come only from a repeat.
  EXPECT_GT(Rms(f, start + 550, start + 950), 0.5 * 16384 * 0.6);  // looped around
}

TEST(Ogg, DamagedFilesPlayNothing) {
  AudioFixture f;
  const std::string tone = MakeOggTone(300);
  f.Write("cut.ogg", tone.substr(0, tone.size() / 3));
  std::string flipped = tone;
  // The first 200 bytes stay whole, so the file still opens as an Ogg stream and the damage is met
  // further in. XOR with a nonzero value changes each byte it touches.
  for (std::size_t i = 200; i < flipped.size(); i += 7)
    flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  f.Write("flipped.ogg", flipped);
  f.Write("garbage.ogg", std::string(5000, 'x'));
  f.Write("garbage.mp3", std::string(5000, '\xff'));
  for (const char* name : {"cut.ogg", "flipped.ogg", "garbage.ogg"}) {
    EXPECT_EQ(f.RunForError(std::string("dwave 1,\"") + name + "\""), "") << name;
    EXPECT_EQ(f.RunForError(std::string("bgm \"") + name + "\""), "") << name;
    // Gives the mixer time to run with whatever the command left behind.
    f.Sleep(50);
  }
  EXPECT_EQ(f.RunForError(R"(bgm "garbage.mp3")"), "");
  f.Sleep(50);
}

TEST(Ogg, WithoutTheDecoderModuleAnOggEffectStops) {
  AudioFixture f;
  f.Write("a.ogg", MakeOggTone(100));
  f.engine().sound.libraries.looked = true;  // as if the module were nowhere
  EXPECT_EQ(f.RunForError(R"(dwave 1,"a.ogg")"), "错误: 找不到oggdec.dll");
}

}  // namespace
}  // namespace korv::test
