// A WAV of another codec (here G.711 mu-law) is converted to PCM by the media decoder and
// plays on the sound buffers like any other.
#include <cstdlib>

#include <gtest/gtest.h>

#include "audio/channels.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

std::uint8_t MuLaw(int sample) {
  constexpr int kBias = 0x84, kClip = 32635;
  const int sign = sample < 0 ? 0x80 : 0;
  int magnitude = std::min(std::abs(sample), kClip) + kBias;
  int exponent = 7;
  for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
  return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

std::string MakeMuLawWav(int value, int frames) {
  std::string out = "RIFF";
  PutLe32(out, static_cast<std::uint32_t>(38 + frames));
  out += "WAVEfmt ";
  PutLe32(out, 18);
  PutLe16(out, 7);  // mu-law
  PutLe16(out, 1);
  PutLe32(out, 8000);
  PutLe32(out, 8000);
  PutLe16(out, 1);
  PutLe16(out, 8);
  PutLe16(out, 0);
  out += "data";
  PutLe32(out, static_cast<std::uint32_t>(frames));
  out.append(static_cast<std::size_t>(frames), static_cast<char>(MuLaw(value)));
  return out;
}

TEST(ConvertedWav, MuLawPlaysAtItsLevel) {
  AudioFixture f;
  f.Write("a.wav", MakeMuLawWav(8000, 800));  // 100 ms
  f.Run(R"(dwave 1,"a.wav")");
  ASSERT_TRUE(f.engine().sound.buffers.slots[1].exists);
  const int start = f.MixedMs();
  f.Sleep(200);
  EXPECT_NEAR(f.LeftAt(start + 50), 8000, 300);
  EXPECT_EQ(f.LeftAt(start + 150), 0);
}

}  // namespace
}  // namespace korv::test
