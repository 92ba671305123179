// The picture resampler and panoramatest.
#include "graphics/resample.h"

#include <gtest/gtest.h>

#include "graphics/stage_game.h"

namespace korv::test {
namespace {

TEST(Resample, SameSizeCopiesAndShrinkingAveragesAndGrowingInterpolates) {
  // The largest value is 3 · 40 + 100 = 220, so the whole number fits in the blue byte and can be
  // compared as one channel.
  const Surface from =
      MakePicture(4, 2, [](int x, int y) { return std::uint32_t(x * 40 + y * 100); });
  Surface same = MakeBlankSurface(4, 2);
  Resample(from, {0, 0, 4, 2}, same, {0, 0, 4, 2});
  EXPECT_EQ(same.pixels, from.pixels);

  Surface half = MakeBlankSurface(2, 1);
  Resample(from, {0, 0, 4, 2}, half, {0, 0, 2, 1});
  EXPECT_EQ(ColourAt(half, 0, 0), 70u);   // (0 + 40 + 100 + 140) / 4
  EXPECT_EQ(ColourAt(half, 1, 0), 150u);  // (80 + 120 + 180 + 220) / 4

  // Pixel centres are mapped back to the source: output 1 falls at 0.25 and gives 50, output 2 at
  // 0.75 and gives 150. Outputs 0 and 3 fall outside the two source centres and take the end
  // values.
  const Surface two = MakePicture(2, 1, [](int x, int) { return x == 0 ? 0u : 200u; });
  Surface four = MakeBlankSurface(4, 1);
  Resample(two, {0, 0, 2, 1}, four, {0, 0, 4, 1});
  EXPECT_EQ(ColourAt(four, 0, 0), 0u);
  EXPECT_EQ(ColourAt(four, 1, 0), 50u);
  EXPECT_EQ(ColourAt(four, 2, 0), 150u);
  EXPECT_EQ(ColourAt(four, 3, 0), 200u);
  // Areas are clipped; empty ones do nothing.
  Surface untouched = MakeBlankSurface(2, 2);
  // The source area starts at (5, 5), beyond the 2 × 1 picture, so nothing is left after clipping.
  Resample(two, {5, 5, 9, 9}, untouched, {0, 0, 2, 2});
  EXPECT_EQ(ColourAt(untouched, 0, 0), 0u);
}

TEST(Panorama, OuterColumnsStretchAndTheMiddleStays) {
  GameFolder folder;
  // Each row holds its own number as its colour, so a window pixel tells which source row it came
  // from.
  WriteBmp(folder, "rows.bmp", MakePicture(320, 240, [](int, int y) { return std::uint32_t(y); }));
  folder.WriteText("0.txt", Script320("", "bg \"rows.bmp\",1\npanoramatest"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 160, 5), 5u);
  // With 13 rows cut at each end, the outer column stretches rows 13 to 226 over the full height,
  // since 239 − 13 = 226. Column 160 still shows row 5 at row 5.
  EXPECT_EQ(ColourAt(run.window, 0, 0), 13u);  // e = 13 rows cut at the top and bottom
  EXPECT_EQ(ColourAt(run.window, 0, 239), 226u);
}

}  // namespace
}  // namespace korv::test
