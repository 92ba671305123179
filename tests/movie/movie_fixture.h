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

class MovieFixture {
 public:
  explicit MovieFixture(const std::string& input = "") : folder_(MakeTestFolder()) {
    HeadlessOptions options;
    options.gameDir = folder_;
    options.inputText = input;
    options.transcript = &transcript_;
    options.maxTimeMs = 100000000;
    backend_ = std::make_unique<HeadlessBackend>(options);
    engine_ = std::make_unique<Engine>(backend_->platform());
    backend_->SetEventHandler(
        [this](const WindowEvent& event) { HandleWindowEvent(*engine_, event); });
    backend_->StartTimer(kHousekeepingTimer, kHousekeepingIntervalMs);
  }
  ~MovieFixture() {
    ReleaseMovie(*engine_);
    engine_.reset();
    backend_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  Engine& engine() { return *engine_; }
  HeadlessBackend& backend() { return *backend_; }
  const MoviePlayer& player() { return engine_->movie.movie; }
  std::string transcript() const { return transcript_.str(); }

  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    engine_->platform.files.Refresh();
  }
  void AddClip(const std::string& name, const std::string& as = "") {
    Write(as.empty() ? name : as, ClipBytes(name));
  }

  // Runs one statement (UTF-8) as the interpreter would.
  void Run(const std::string& utf8Statement) {
    ScriptBuffer& buffer = engine_->script.buffer;
    buffer.text = Utf8ToCp936(utf8Statement) + "\n";
    buffer.length = static_cast<std::int32_t>(buffer.text.size());
    buffer.fileEnd.fill(buffer.length);
    buffer.sourceName = "test.txt";
    engine_->script.cursor = 0;
    engine_->script.ForgetCompiledStatements();
    DispatchAtCursor(*engine_);
  }
  // The fault a statement stopped with ("caption: message"), or "" when it ran.
  std::string RunForError(const std::string& utf8Statement) {
    try {
      Run(utf8Statement);
    } catch (const ScriptError& error) {
      return Cp936ToUtf8(error.report.caption) + ": " + Cp936ToUtf8(error.report.message);
    }
    return "";
  }
  // Where the cursor stopped in the last statement.
  std::string Rest() const {
    return engine_->script.buffer.text.substr(static_cast<std::size_t>(engine_->script.cursor));
  }

  // Lets ms of virtual time pass with the window's events (and its tick) handled.
  void Pump(int ms) {
    const std::uint64_t until = backend_->ElapsedMs() + static_cast<std::uint64_t>(ms);
    while (backend_->ElapsedMs() < until) backend_->PumpOneMessage(PumpSleep::kFiveMs);
  }
  std::uint64_t NowMs() const { return backend_->ElapsedMs(); }

  // The loudest sample mixed between the two times (virtual ms after the device opened).
  int PeakBetween(int fromMs, int toMs) {
    const std::vector<std::int16_t>& samples = backend_->audio().Samples();
    const std::uint64_t first = backend_->audio().FirstKeptFrame();
    int peak = 0;
    for (std::uint64_t frame = std::uint64_t(fromMs) * 44100 / 1000;
         frame < std::uint64_t(toMs) * 44100 / 1000; ++frame) {
      if (frame < first || (frame - first) * 2 >= samples.size()) break;
      peak = std::max(peak, std::abs(static_cast<int>(samples[(frame - first) * 2])));
    }
    return peak;
  }
  // Virtual ms since the device opened.
  int MixedMs() {
    backend_->audio().Samples();
    return static_cast<int>(backend_->audio().FramesMixed() * 1000 / 44100);
  }
  // Files left in the temporary folder.
  int TemporaryFiles() {
    const auto& folder = engine_->platform.files.TempFolder();
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

 private:
  std::filesystem::path folder_;
  std::ostringstream transcript_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace korv::test
