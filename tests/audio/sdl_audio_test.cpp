// The desktop's sound output through a real SDL device: the "disk" driver writes what it
// is given to a file, so no sound server or card is needed.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio/channels.h"
#include "audio/mixer.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

// Gives each test its own output file and points SDL at it through the environment. SetUp runs
// before the test body, so the variables are in place when the body opens the device.
class DiskDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTestFolder();
    output_ = folder_ / "out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "5", 1);
  }
  // The environment belongs to the whole process, so the variables are removed again for the tests
  // that follow.
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    // With an error code the removal reports failure instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Reads the raw file as 16-bit samples in the machine's byte order; an odd last byte is dropped
  // by the division.
  std::vector<std::int16_t> Written() const {
    std::ifstream in(output_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  std::filesystem::path folder_, output_;
};

// Polls every 5 ms for at most ten seconds and returns quietly on a timeout, leaving it to the
// caller's checks to fail.
void WaitForFrames(const SdlAudio& audio, std::uint64_t frames) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audio.FramesDelivered() < frames && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(DiskDriver, AMixedSoundReachesTheDevice) {
  SdlAudio audio;
  Mixer mixer;
  ASSERT_TRUE(mixer.Attach(&audio));
  EXPECT_STREQ(audio.DriverName(), "disk");
  {
    // The audio thread may be mixing already, so the voice is filled in under the lock. The block
    // ends before the wait, since holding the lock there would keep the mixer from running.
    AudioLock lock(mixer.Device());
    MixerVoice& voice = mixer.Voice(1);
    // One second of stereo, each sample 1234, so that the sound is easy to recognise in the
    // output.
    voice.sound = std::make_shared<const MixerSound>(MixerSound(44100 * 2, 1234));
    voice.gain = 1.0f;
    voice.running = true;
  }
  WaitForFrames(audio, 8192);
  // The output is stopped before its file is read.
  mixer.Detach();
  const std::vector<std::int16_t> written = Written();
  ASSERT_GE(written.size(), 8192u);
  EXPECT_NE(std::find(written.begin(), written.end(), 1234), written.end());
  // At gain 1 the value must arrive unchanged; another number would mean scaling, swapped bytes or
  // a stray voice.
  for (std::int16_t s : written) ASSERT_TRUE(s == 0 || s == 1234) << s;
}

TEST_F(DiskDriver, TheAudioThreadRunsBesideTheInterpreter) {
  SdlAudio audio;
  Mixer mixer;
  ASSERT_TRUE(mixer.Attach(&audio));
  // Atomic because the worker raises it while this thread polls it.
  std::atomic<int> passes{0};
  audio.StartWorker([&](std::uint32_t) {
    ++passes;
    return 1;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (passes < 5 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The worker holds a reference to passes, so it has to end before the counter goes out of scope.
  mixer.Detach();  // joins the worker
  EXPECT_GE(passes.load(), 5);
}

TEST(NoSoundDevice, OpeningFailsAndTheRunStaysSilent) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudio audio;
  Mixer mixer;
  EXPECT_FALSE(mixer.Attach(&audio));
  // A failed Attach must not leave the mixer holding the device.
  EXPECT_EQ(mixer.Device(), nullptr);
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace korv::test
