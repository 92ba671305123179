// Movie tests: the clips are made once per test program by ffmpeg and copied into each game
// folder; an Engine over the headless backend runs movie commands one statement at a time,
// with the window's events and its 30 ms tick as the game has them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audio_fixture.h"
#include "host/host.h"
#include "movie/movie.h"
#include "support/movie_clips.h"

namespace korv::test {

// The folder of the made clips: clip.mpg, clip.avi, odd.avi, long.mpg (4 s), half.mpg (the
// first half of clip.mpg), text.mpg (no movie).
inline const std::filesystem::path& MovieClipFolder() {
  static const std::filesystem::path folder = [] {
    const auto path =
        std::filesystem::temp_directory_path() / ("korv-movie-clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    for (const MovieClip* clip : {&kMpegClip, &kAviClip, &kOddClip})
      if (!MakeMovieClip(path, *clip)) ADD_FAILURE() << "ffmpeg cannot make " << clip->name;
    if (!MakeMovieClip(path, kMpegClip, 4, "long.mpg")) ADD_FAILURE() << "ffmpeg: long.mpg";
    std::ifstream in(path / kMpegClip.name, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path / "half.mpg", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(path / "text.mpg", std::ios::binary) << "this is no movie\n";
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(MovieClipFolder(), ignored);
    });
    return path;
  }();
  return folder;
}

inline std::string ClipBytes(const std::string& name) {
  std::ifstream in(MovieClipFolder() / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Sounds' fixture with the window's events handled and its 30 ms tick running.
class MovieFixture : public AudioFixture {
 public:
  explicit MovieFixture(const std::string& input = "") : AudioFixture(input) {
    backend().SetEventHandler(
        [this](const WindowEvent& event) { HandleWindowEvent(engine(), event); });
    backend().StartTimer(kHousekeepingTimer, kHousekeepingIntervalMs);
  }
  ~MovieFixture() { ReleaseMovie(engine()); }

  const MoviePlayer& player() { return engine().movie.movie; }

  void AddClip(const std::string& name, const std::string& as = "") {
    Write(as.empty() ? name : as, ClipBytes(name));
  }

  // Where the cursor stopped in the last statement.
  std::string Rest() {
    return engine().script.buffer.text.substr(static_cast<std::size_t>(engine().script.cursor));
  }

  // Lets ms of virtual time pass with the window's events (and its tick) handled.
  void Pump(int ms) {
    const std::uint64_t until = backend().ElapsedMs() + static_cast<std::uint64_t>(ms);
    while (backend().ElapsedMs() < until) backend().PumpOneMessage(PumpSleep::kFiveMs);
  }
  std::uint64_t NowMs() { return backend().ElapsedMs(); }

  // The loudest sample mixed between the two times (virtual ms after the device opened).
  int PeakBetween(int fromMs, int toMs) {
    const std::vector<std::int16_t>& samples = backend().audio().Samples();
    const std::uint64_t first = backend().audio().FirstKeptFrame();
    int peak = 0;
    for (std::uint64_t frame = std::uint64_t(fromMs) * 44100 / 1000;
         frame < std::uint64_t(toMs) * 44100 / 1000; ++frame) {
      if (frame < first || (frame - first) * 2 >= samples.size()) break;
      peak = std::max(peak, std::abs(static_cast<int>(samples[(frame - first) * 2])));
    }
    return peak;
  }
  // Files left in the temporary folder.
  int TemporaryFiles() {
    const auto& folder = engine().platform.files.TempFolder();
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }
};

}  // namespace korv::test
