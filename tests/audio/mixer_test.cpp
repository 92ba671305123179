// The mixer: what it writes does not depend on how the stream is cut into fills, and the
// headless device mixes on its clock whether it keeps the sound or not.
#include "audio/mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/pcm_stream.h"

namespace korv {
namespace {

// A stream of a fixed sawtooth that ends after frames frames; rewinds to its start.
class Saw final : public PcmStream {
 public:
  explicit Saw(int frames) : frames_(frames) {}
  int Read(std::int16_t* out, int count) override {
    const int got = std::min(count, frames_ - at_);
    for (int i = 0; i < got; ++i, ++at_) {
      out[i * 2] = static_cast<std::int16_t>((at_ * 37) % 20000 - 10000);
      out[i * 2 + 1] = static_cast<std::int16_t>((at_ * 11) % 9000);
    }
    return got;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  int frames_;
  int at_ = 0;
};

MixerSound Ramp(int frames, int step) {
  MixerSound sound(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < sound.size(); ++i)
    sound[i] = static_cast<std::int16_t>((static_cast<int>(i) * step) % 30000 - 15000);
  return sound;
}

// A one-shot sound that ends within the first block, a loop of an odd length, a stream that
// ends after a few blocks and a looping one, some loud enough together to clip.
void StartVoices(Mixer& mixer) {
  MixerVoice& once = mixer.Voice(0);
  once.sound = std::make_shared<const MixerSound>(Ramp(1000, 7));
  once.gain = 0.8f;
  once.running = true;
  MixerVoice& loop = mixer.Voice(1);
  loop.sound = std::make_shared<const MixerSound>(Ramp(3001, 13));
  loop.loop = true;
  loop.gain = 1.0f;
  loop.running = true;
  MixerVoice& ends = mixer.Voice(Mixer::kMidiVoice);
  ends.stream = std::make_shared<Saw>(20000);
  ends.gain = 0.5f;
  ends.running = true;
  MixerVoice& again = mixer.Voice(Mixer::kMovieVoice);
  again.stream = std::make_shared<Saw>(5000);
  again.loop = true;
  again.gain = 1.5f;
  again.running = true;
}

TEST(Mixer, TenSecondsInOneFillAreTheSameSamplesAsInSmallFills) {
  constexpr int kFrames = 441000;
  Mixer whole, pieces;
  StartVoices(whole);
  StartVoices(pieces);
  std::vector<std::int16_t> a(kFrames * 2), b(kFrames * 2);
  whole.Mix(a.data(), kFrames);
  for (int at = 0; at < kFrames; at += 441) pieces.Mix(b.data() + at * 2, 441);
  EXPECT_TRUE(a == b);
  for (int voice : {0, Mixer::kMidiVoice}) {
    EXPECT_FALSE(whole.Voice(voice).running) << voice;
    EXPECT_TRUE(whole.Voice(voice).ended) << voice;
  }
  EXPECT_TRUE(whole.Voice(1).running);
  EXPECT_TRUE(whole.Voice(Mixer::kMovieVoice).running);
  EXPECT_EQ(whole.Voice(1).position, pieces.Voice(1).position);
}

// The program's headless run lets the mixed sound go; the voices play out just the same.
TEST(Mixer, AHeadlessDeviceThatKeepsNothingStillMixesOnItsClock) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    HeadlessOptions options;
    options.keepSound = keep;
    HeadlessBackend backend(options);
    Mixer mixer;
    ASSERT_TRUE(mixer.Attach(&backend.audio()));
    {
      AudioLock lock(mixer.Device());
      MixerVoice& voice = mixer.Voice(0);
      voice.sound = std::make_shared<const MixerSound>(Ramp(4410, 7));  // 100 ms
      voice.running = true;
      mixer.Voice(Mixer::kMidiVoice).stream = std::make_shared<Saw>(44100);
      mixer.Voice(Mixer::kMidiVoice).running = true;
    }
    backend.SleepMs(12000);  // more than one of the device's ten-second pieces
    EXPECT_EQ(backend.audio().Samples().size(), keep ? 12u * 44100 * 2 : 0u);
    EXPECT_EQ(backend.audio().FramesMixed(), 12u * 44100);
    AudioLock lock(mixer.Device());
    EXPECT_TRUE(mixer.Voice(0).ended);
    EXPECT_TRUE(mixer.Voice(Mixer::kMidiVoice).ended);
    mixer.Detach();
  }
}

}  // namespace
}  // namespace korv
