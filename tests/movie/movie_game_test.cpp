// Whole games with movies: the frames written at the waits show the movie's picture at the
// virtual times the script chose, the same on every run, and an asynchronous movie outlives a
// reset.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/startup.h"
#include "movie/movie_fixture.h"
#include "support/game_run.h"
#include "support/golden_frames.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

struct FramedRun {
  int status = -1;
  std::string transcript;
  std::vector<PngBytes> frames;
};

FramedRun RunWithFrames(const GameFolder& folder, const std::string& input) {
  const fs::path frames = folder.path() / "frames";
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.inputText = input;
  options.transcript = &transcript;
  options.framesDir = frames;
  options.maxTimeMs = 60000;
  FramedRun run;
  {
    HeadlessBackend backend(options);
    run.status = RunGame(backend.platform(), {});
  }
  run.transcript = transcript.str();
  for (int i = 0;; ++i) {
    const auto png = ReadPngFile(frames / FrameFileName(static_cast<std::size_t>(i), ".png"));
    if (!png) break;
    run.frames.push_back(*png);
  }
  return run;
}

// A 320 × 240 screen: the asynchronous movie in a rectangle while text is written beneath
// it, across a reset; then the AVI over the whole screen, skipped by a click.
constexpr const char* kScript =
    ";mode320\n"
    "*define\n"
    "game\n"
    "*start\n"
    "if %300 == 1 goto *again\n"
    "mov %300,1\n"
    "movie \"clip.mpg\",pos,20,10,200,150,async\n"
    "wait 500\n"
    "click\n"
    "reset\n"
    "*again\n"
    "wait 600\n"
    "click\n"
    "movie stop\n"
    "click\n"
    "avi \"odd.avi\",1\n"
    "end\n";

constexpr const char* kTranscript =
    "movie: clip.mpg\n"
    "wait: timed 500\n"
    "wait: click\n"
    "wait: timed 600\n"
    "wait: click\n"
    "movie-end: clip.mpg\n"
    "wait: click\n"
    "movie: odd.avi\n"
    "movie-end: odd.avi click\n"
    "end\n";

TEST(MovieGame, FramesAtTheWaitsShowTheMovieAtItsTimeOnEveryRun) {
  std::vector<PngBytes> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    GameFolder folder;
    folder.WriteText("0.txt", kScript);
    folder.WriteBytes("clip.mpg", ClipBytes("clip.mpg"));
    folder.WriteBytes("odd.avi", ClipBytes("odd.avi"));
    const FramedRun result = RunWithFrames(folder, "click\nclick\nclick\nsleep 300\nclick\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.transcript, kTranscript);
    ASSERT_EQ(result.frames.size(), 4u);
    if (run == 0) {
      first = result.frames;
      const fs::path expected = fs::path(KORV_SOURCE) / "tests/movie/expect.frames";
      if (RefreshingFrames()) StoreFrames(result.frames, expected);
      ExpectStoredFrames(result.frames, expected, "movie game");
    } else {
      for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(SamePixels(first[i], result.frames[i])) << "frame " << i + 1;
    }
  }
}

}  // namespace
}  // namespace korv::test
