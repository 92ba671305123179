// The bundled demo game: its script is its UTF-8 source in code page 936, every file it names
// is there under that exact name, and it stays small.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/picture_decoders.h"
#include "support/game_run.h"
#include "support/golden_frames.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(KORV_TEST_GAMES) / ".." / ".." / "demo";

using korv::test::ReadFile;

// The quoted strings of the script that name files: image tags lose their options, "\" is "/".
std::vector<std::string> NamedFiles(const std::string& script) {
  std::vector<std::string> names;
  for (std::size_t open = script.find('"'); open != std::string::npos;
       open = script.find('"', open + 1)) {
    const std::size_t close = script.find('"', open + 1);
    if (close == std::string::npos) break;
    std::string text = script.substr(open + 1, close - open - 1);
    open = close;
    if (!text.empty() && (text[0] == ':' || text[0] == '<'))
      text = text.substr(text.rfind(';') + 1);
    if (text.find('.') == std::string::npos || text.find(' ') != std::string::npos) continue;
    // Plug-in libraries come with korv (plugins/), not with the game.
    if (text.find('|') != std::string::npos || text.find(".dll") != std::string::npos) continue;
    for (char& c : text)
      if (c == '\\') c = '/';
    names.push_back(text);
  }
  return names;
}

TEST(DemoGame, ScriptIsItsSourceInCodePage936) {
  std::string source = ReadFile(kDemo / "src" / "0.utf8.txt");
  ASSERT_FALSE(source.empty());
  std::string crlf;
  for (char c : source) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFile(kDemo / "0.txt"), korv::Utf8ToCp936(crlf))
      << "demo/0.txt is out of date: run scripts/make-demo-assets";
}

TEST(DemoGame, EveryFileItNamesExists) {
  std::vector<std::string> names = NamedFiles(ReadFile(kDemo / "src" / "0.utf8.txt"));
  EXPECT_GE(names.size(), 15u);
  // What the engine loads by itself: the wait cursors and the lookback buttons.
  for (const char* name :
       {"cursor0.bmp", "cursor1.bmp", "uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"})
    names.push_back(name);
  for (const std::string& name : names) EXPECT_TRUE(fs::is_regular_file(kDemo / name)) << name;
}

TEST(DemoGame, StaysUnderTwoMegabytes) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kDemo))
    if (entry.is_regular_file()) total += entry.file_size();
  EXPECT_LT(total, 2u * 1024 * 1024);
}

// The whole tour played headless by tests/demo/tour/input.txt (every wait clicked, the last
// choice of each selection taken): the transcript as stored, and the frames of chosen waits
// (the title's buttons, a coloured line, an effect's picture, a sprite, the plug-ins' snow and
// WebP leaf, the last choice) as stored PNGs. KORV_REFRESH_FRAMES=1 rewrites them on purpose.
// The date plug-in reads a fixed day.
TEST(DemoGame, TheTourPlaysToItsEndWithTheStoredTranscriptAndFrames) {
  ::setenv("SOURCE_DATE_EPOCH", "1766102400", 1);
  ::setenv("TZ", "UTC", 1);
  const fs::path expected = fs::path(KORV_TEST_GAMES) / ".." / "demo" / "tour";
  const korv::test::GameFolder work;
  const fs::path game = work.path() / "game", frames = work.path() / "frames",
                 transcript = work.path() / "transcript.txt";
  fs::copy(kDemo, game, fs::copy_options::recursive);  // the run writes its kept files there
  const std::string command = std::string(KORV_BINARY) + " --headless --input '" +
                              (expected / "input.txt").string() + "' --transcript '" +
                              transcript.string() + "' --frames '" + frames.string() + "' '" +
                              game.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const bool refreshing = korv::test::RefreshingFrames();
  // The title (its start button pointed at) takes three frames.
  const std::vector<std::string> chosen = {"0003.png", "0012.png", "0018.png",
                                           "0030.png", "0050.png", "0058.png"};
  if (refreshing) {
    fs::copy_file(transcript, expected / "expect.transcript", fs::copy_options::overwrite_existing);
    for (const std::string& name : chosen)
      fs::copy_file(frames / name, expected / "expect.frames" / name,
                    fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "refreshed the tour";
  }
  EXPECT_EQ(ReadFile(transcript), ReadFile(expected / "expect.transcript"));
  for (const std::string& name : chosen) {
    const auto got = korv::test::ReadPngFile(frames / name);
    const auto want = korv::test::ReadPngFile(expected / "expect.frames" / name);
    ASSERT_TRUE(got && want) << name;
    EXPECT_TRUE(korv::test::SamePixels(*got, *want))
        << name << " differs from the stored frame; the run's frames were in " << frames;
  }
}

// "再看一次角色和精灵" at the night's choice: the guide leaves the centre as she comes in on
// the right, so the centre shows the night sky where at the choice it showed her.
TEST(DemoGame, SeeingTheCharactersAgainShowsTheGuideOnce) {
  const korv::test::GameFolder work;
  const fs::path game = work.path() / "game", frames = work.path() / "frames",
                 input = work.path() / "input.txt";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  // The tour's title button and clicks up to the night's choice, then its second item; the
  // input ends at the first wait after it.
  std::istringstream tour(
      ReadFile(fs::path(KORV_TEST_GAMES) / ".." / "demo" / "tour" / "input.txt"));
  std::string clicks;
  int moves = 0;
  for (std::string line; std::getline(tour, line);) {
    if (line.rfind("move", 0) == 0 && ++moves == 2) break;
    clicks += line + "\n";
  }
  std::ofstream(input) << clicks << "move 60 500\nclick\n";
  const std::string command = std::string(KORV_BINARY) + " --headless --input '" + input.string() +
                              "' --frames '" + frames.string() + "' '" + game.string() +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(frames)) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 2u);
  const auto any = [](int, int) { return true; };
  const auto bytes = [](const fs::path& path) {
    const std::string text = ReadFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const auto choice = korv::DecodePng(bytes(names[names.size() - 2]), any);
  const auto shown = korv::DecodePng(bytes(names.back()), any);
  ASSERT_TRUE(choice && shown);
  // The centre, above the message window and clear of the right position.
  int changed = 0, all = 0;
  for (int y = 200; y < 400; ++y)
    for (int x = 330; x < 480; ++x, ++all) {
      const std::size_t at = std::size_t(y) * choice->stride + std::size_t(x) * 3;
      const std::size_t there = std::size_t(y) * shown->stride + std::size_t(x) * 3;
      changed += std::abs(choice->pixels[at] - shown->pixels[there]) +
                     std::abs(choice->pixels[at + 1] - shown->pixels[there + 1]) +
                     std::abs(choice->pixels[at + 2] - shown->pixels[there + 2]) >
                 60;
    }
  EXPECT_GT(changed, all / 2) << "the guide still stands in the centre; frames in " << frames;
}

}  // namespace
