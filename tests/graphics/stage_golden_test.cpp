// Golden frames: each tests/games/stage_* folder with expect.frames/ is run in-process and
// the window is taken before every effect starts and at the end, then compared byte for
// byte with the stored PNGs. A mismatch writes NNNN.actual.png beside the expected frame;
// KORV_REFRESH_FRAMES=1 rewrites the expected frames (on purpose, never in CI).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/startup.h"
#include "platform/headless/headless_backend.h"
#include "platform/png_writer.h"
#include "support/game_run.h"
#include "support/golden_frames.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

struct Frame {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> pixels;
  FrameView View() const { return FrameView{pixels.data(), width, height, stride}; }
};

// Forwards every record and takes the window's picture before each effect and at the end.
class FrameTaker : public Transcript {
 public:
  FrameTaker(Transcript& next, HeadlessBackend& backend) : next_(next), backend_(backend) {}
  void Record(std::string_view kind, std::string_view details) override {
    if (kind == "effect") Take();
    next_.Record(kind, details);
  }
  void Record(std::string_view kind) override {
    if (kind == "end") Take();
    next_.Record(kind);
  }
  std::vector<Frame> frames;

 private:
  void Take() {
    const FrameView view = backend_.HeldFrame();
    if (view.pixels == nullptr) return;
    Frame frame{view.width, view.height, view.stride,
                std::vector<std::uint8_t>(view.pixels,
                                          view.pixels + std::size_t(view.stride) * view.height)};
    frames.push_back(std::move(frame));
  }
  Transcript& next_;
  HeadlessBackend& backend_;
};

std::vector<Frame> RunForFrames(const fs::path& folder) {
  std::ostringstream transcript;
  // The game runs in a copy: it writes its kept files (envdata, …) into its folder.
  const GameFolder copy;
  fs::copy(folder, copy.path(), fs::copy_options::recursive);
  HeadlessOptions options;
  options.gameDir = copy.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  Platform& base = backend.platform();
  FrameTaker taker(base.transcript, backend);
  Platform platform{base.window, base.clock, base.dialogs,   taker,
                    base.files,  base.audio, base.processes, base.fonts};
  RunGame(platform, {});
  return std::move(taker.frames);
}

// Each frame as a PNG file's bytes, the form the stored frames have.
std::vector<PngBytes> AsPngs(const std::vector<Frame>& frames) {
  const GameFolder work;
  std::vector<PngBytes> pngs;
  for (const Frame& frame : frames) {
    const fs::path file = work.path() / "frame.png";
    if (WritePng(file, frame.View())) pngs.push_back(*ReadPngFile(file));
  }
  return pngs;
}

std::vector<std::string> GoldenGames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KORV_TEST_GAMES)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.rfind("stage_", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenFrames : public testing::TestWithParam<std::string> {};

TEST_P(GoldenFrames, EveryFrameMatchesItsPng) {
  const fs::path folder = fs::path(KORV_TEST_GAMES) / GetParam();
  const fs::path expected = folder / "expect.frames";
  const std::vector<PngBytes> frames = AsPngs(RunForFrames(folder));
  ASSERT_FALSE(frames.empty());
  if (RefreshingFrames()) {
    StoreFrames(frames, expected);
    GTEST_SKIP() << "refreshed " << frames.size() << " frames";
  }
  ExpectStoredFrames(frames, expected, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Stage, GoldenFrames, testing::ValuesIn(GoldenGames()));

}  // namespace
}  // namespace korv::test
