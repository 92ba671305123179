// The mixer with all 52 sound slots playing, against a memcpy of the sound bytes it reads,
// and as a fraction of real time at 44100 Hz. Then the latency from dwave to the first
// device callback that carries the sound, over SDL's dummy driver.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "audio/channels.h"
#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "bench_support.h"
#include "core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_audio.h"

namespace korv::bench {
namespace {

constexpr int kPeriod = 512;  // the desktop device's period

std::shared_ptr<const MixerSound> Tone(int frames) {
  MixerSound sound(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < sound.size(); ++i)
    sound[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
  return std::make_shared<const MixerSound>(std::move(sound));
}

void BM_Mixer52Voices(benchmark::State& state) {
  Mixer mixer;
  const auto sound = Tone(44100);
  for (int i = 0; i < Mixer::kSlotVoices; ++i) {
    MixerVoice& voice = mixer.Voice(i);
    voice.sound = sound;
    voice.loop = true;
    voice.gain = 0.02f * static_cast<float>(i % 50);
    voice.position = static_cast<std::size_t>(i) * 97;
    voice.running = true;
  }
  std::vector<std::int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), kPeriod);
    benchmark::DoNotOptimize(out.data());
  }
  // Real time mixed per second of work: its inverse is the share of one core.
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPeriod / 44100.0, benchmark::Counter::kIsRate);
  state.SetLabel(
      "a period is 11.6 ms of sound; x_realtime is how many times faster than real "
      "time the mixer runs (the aim: over 50, i.e. under 2% of one core)");
  SetTarget(state, 20);
}

void BM_Mixer52VoicesMemcpy(benchmark::State& state) {
  const auto sound = Tone(44100);
  std::vector<std::int16_t> out(kPeriod * 2 * Mixer::kSlotVoices);
  for (auto _ : state) {
    for (int i = 0; i < Mixer::kSlotVoices; ++i)
      std::memcpy(out.data() + i * kPeriod * 2, sound->data() + i * 97 * 2, kPeriod * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("memcpy of the bytes it reads");
}

// dwave of a short tone on an engine whose device is SDL's dummy driver: the time from the
// call to the start of the first callback after it (the mixer reads the new voice there).
void BM_DwaveToFirstCallback(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir("mixer-latency");
  MixerSound tone(4410 * 2, 1000);
  std::string wav = "RIFF\0\0\0\0WAVEfmt ";
  auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  wav.resize(16);
  le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(176400, 4), le(4, 2), le(16, 2);
  wav += "data";
  le(static_cast<std::uint32_t>(tone.size() * 2), 4);
  wav.append(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
  dir.Write("a.wav", wav);
  HeadlessOptions options;
  options.gameDir = dir.Path();
  HeadlessBackend backend(options);
  SdlAudio audio;
  Platform platform = backend.platform();
  platform.audio = &audio;
  Engine engine(platform);
  if (!InitSoundDevice(engine)) {
    state.SkipWithError("no SDL audio device");
    return;
  }
  std::vector<double> latencies;
  int round = 0;
  for (auto _ : state) {
    // Start at another point of the device's period each time.
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + (round++ * 3797) % 11000));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t startMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    PlayEffect(engine, 1, "a.wav", false);
    while (audio.LastCallbackMicros() <= startMicros) std::this_thread::yield();
    latencies.push_back(static_cast<double>(audio.LastCallbackMicros() - startMicros) / 1000.0);
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["max_ms"] = latencies.back();
  ShutDownSound(engine);
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

constexpr char kMix[] = "mixer: 52 voices, one 512-frame period";
BENCHMARK(BM_Mixer52Voices)->Name(Ours(kMix))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mixer52VoicesMemcpy)->Name(Reference(kMix))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DwaveToFirstCallback)
    ->Name("mixer: dwave to the first device callback")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(50);

}  // namespace korv::bench
