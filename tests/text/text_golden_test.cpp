// Golden frames of text: each tests/games/text_* folder with expect.frames/ is run in-process
// with its input.txt; the frame written at every wait and the window at the end are compared
// byte for byte with the stored PNGs. A mismatch writes NNNN.actual.png beside the expected
// frame; KORV_REFRESH_FRAMES=1 rewrites the expected frames (on purpose, never in CI).
#include <algorithm>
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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The PNGs of a run: one per wait, then the window at the end.
std::vector<std::vector<std::uint8_t>> RunForFrames(const fs::path& folder) {
  GameFolder work;
  fs::copy(folder / "0.txt", work.path() / "0.txt");
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".bmp")
      fs::copy(entry.path(), work.path() / entry.path().filename());
  const fs::path frames = work.path() / "frames";
  fs::create_directories(frames);
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = work.path();
  options.transcript = &transcript;
  options.framesDir = frames;
  if (fs::exists(folder / "input.txt")) options.inputText = ReadText(folder / "input.txt");
  std::vector<std::vector<std::uint8_t>> out;
  {
    HeadlessBackend backend(options);
    RunGame(backend.platform(), {});
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(frames)) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names) out.push_back(*ReadPngFile(name));
    const fs::path last = work.path() / "last.png";
    if (WritePng(last, backend.HeldFrame())) out.push_back(*ReadPngFile(last));
  }
  EXPECT_EQ(transcript.str().find("error:"), std::string::npos) << transcript.str();
  return out;
}

std::vector<std::string> TextGames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KORV_TEST_GAMES)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.rfind("text_", 0) == 0 &&
        fs::exists(entry.path() / "expect.frames"))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class TextFrames : public testing::TestWithParam<std::string> {};

TEST_P(TextFrames, EveryFrameMatchesItsPng) {
  const fs::path folder = fs::path(KORV_TEST_GAMES) / GetParam();
  const fs::path expected = folder / "expect.frames";
  const auto frames = RunForFrames(folder);
  ASSERT_FALSE(frames.empty());
  if (RefreshingFrames()) {
    StoreFrames(frames, expected);
    GTEST_SKIP() << "refreshed " << frames.size() << " frames";
  }
  ExpectStoredFrames(frames, expected, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Text, TextFrames, testing::ValuesIn(TextGames()));

}  // namespace
}  // namespace korv::test
