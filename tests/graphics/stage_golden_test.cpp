// Golden frames: each tests/games/stage_* folder with expect.frames/ is run in-process and
// the window is taken before every effect starts and at the end, then compared byte for
// byte with the stored PNGs. A mismatch writes NNNN.actual.png beside the expected frame;
// KORV_REFRESH_FRAMES=1 rewrites the expected frames (on purpose, never in CI).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/startup.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture_decoders.h"
#include "platform/png_writer.h"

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
                std::vector<std::uint8_t>(view.pixels, view.pixels + std::size_t(view.stride) * view.height)};
    frames.push_back(std::move(frame));
  }
  Transcript& next_;
  HeadlessBackend& backend_;
};

std::vector<Frame> RunForFrames(const fs::path& folder) {
  std::ostringstream transcript;
  // The game runs in a copy: it writes its kept files (envdata, …) into its folder.
  const fs::path copy = fs::temp_directory_path() /
                        ("korv-frames-" + folder.filename().string() + "-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(folder, copy, fs::copy_options::recursive);
  HeadlessOptions options;
  options.gameDir = copy;
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  Platform& base = backend.platform();
  FrameTaker taker(base.transcript, backend);
  Platform platform{base.window, base.clock, base.dialogs, taker, base.files, base.audio, base.processes};
  RunGame(platform, {});
  fs::remove_all(copy);
  return std::move(taker.frames);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Rows as the frame holds them, without the padding.
bool SameFrame(const Frame& frame, const DecodedPicture& png) {
  if (frame.width != png.width || frame.height != png.height) return false;
  for (int y = 0; y < frame.height; ++y)
    if (!std::equal(frame.pixels.begin() + std::ptrdiff_t(y) * frame.stride,
                    frame.pixels.begin() + std::ptrdiff_t(y) * frame.stride + frame.width * 3,
                    png.pixels.begin() + std::ptrdiff_t(y) * png.stride))
      return false;
  return true;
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

// "0001.png", "0001.actual.png", …
std::string FrameName(std::size_t index, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%04zu%s", index + 1, suffix);
  return name;
}

class GoldenFrames : public testing::TestWithParam<std::string> {};

TEST_P(GoldenFrames, EveryFrameMatchesItsPng) {
  const fs::path folder = fs::path(KORV_TEST_GAMES) / GetParam();
  const fs::path expected = folder / "expect.frames";
  const std::vector<Frame> frames = RunForFrames(folder);
  ASSERT_FALSE(frames.empty());
  const char* refresh = std::getenv("KORV_REFRESH_FRAMES");
  if (refresh != nullptr && std::string(refresh) == "1") {
    fs::remove_all(expected);
    fs::create_directories(expected);
    for (std::size_t i = 0; i < frames.size(); ++i)
      ASSERT_TRUE(WritePng(expected / FrameName(i, ".png"), frames[i].View()));
    GTEST_SKIP() << "refreshed " << frames.size() << " frames";
  }
  std::size_t stored = 0;
  for (const auto& entry : fs::directory_iterator(expected))
    if (entry.path().extension() == ".png" && entry.path().string().find(".actual.") == std::string::npos) ++stored;
  EXPECT_EQ(frames.size(), stored);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string name = FrameName(i, ".png"), actual = FrameName(i, ".actual.png");
    const auto bytes = ReadBytes(expected / name);
    const auto png = bytes ? DecodePng(*bytes, [](int, int) { return true; }) : std::nullopt;
    const bool same = png && SameFrame(frames[i], *png);
    if (!same) WritePng(expected / actual, frames[i].View());
    else fs::remove(expected / actual);
    EXPECT_TRUE(same) << GetParam() << " frame " << name << " differs; see " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Stage, GoldenFrames, testing::ValuesIn(GoldenGames()));

}  // namespace
}  // namespace korv::test
