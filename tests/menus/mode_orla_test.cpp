// mode_orla: the right-click menu's screen is composed without sprites 0 to 9 (the game of
// tests/games/menus_mode_orla: sprite 0 at the top left, sprite 20 at the bottom right).
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/picture_decoders.h"
#include "support/game_run.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

std::optional<DecodedPicture> ReadFrame(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  return DecodePng(bytes, [](int, int) { return true; });
}

// Whether every pixel of the square at (left, top) has the colour of the pixel at (x, y);
// the frame's rows are bottom-up.
bool SquareIsColourAt(const DecodedPicture& frame, int left, int top, int size, int x, int y) {
  const auto pixel = [&](int px, int py) {
    return frame.pixels.data() + std::size_t(frame.height - 1 - py) * frame.stride + px * 3;
  };
  const std::uint8_t* want = pixel(x, y);
  for (int py = top; py < top + size; ++py)
    for (int px = left; px < left + size; ++px)
      if (!std::equal(want, want + 3, pixel(px, py))) return false;
  return true;
}

TEST(ModeOrla, TheRightClickMenuScreenLeavesSpritesZeroToNineOut) {
  GameFolder folder;
  fs::copy(fs::path(KORV_TEST_GAMES) / "menus_mode_orla", folder.path(),
           fs::copy_options::recursive);
  std::ifstream inputFile(folder.path() / "input.txt");
  const std::string input(std::istreambuf_iterator<char>(inputFile), {});
  const fs::path frames = folder.path() / "frames";
  const GameResult result = RunGameIn(folder, input, 60000, frames);
  EXPECT_EQ(result.status, 0);
  // 0001: the click wait, both sprites; 0002: the right-click menu's screen.
  const auto wait = ReadFrame(frames / "0001.png");
  const auto menu = ReadFrame(frames / "0002.png");
  ASSERT_TRUE(wait && menu);
  constexpr int kSize = 40, kBackgroundX = 160, kBackgroundY = 20;
  EXPECT_FALSE(SquareIsColourAt(*wait, 0, 0, kSize, kBackgroundX, kBackgroundY));
  EXPECT_TRUE(SquareIsColourAt(*menu, 0, 0, kSize, kBackgroundX, kBackgroundY))
      << "sprite 0 is on the menu screen";
  EXPECT_FALSE(SquareIsColourAt(*menu, 260, 180, kSize, kBackgroundX, kBackgroundY))
      << "sprite 20 is missing from the menu screen";
}

}  // namespace
}  // namespace korv::test
