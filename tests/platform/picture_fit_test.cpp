// Placing the game's picture in a full-screen area and mapping the pointer back.
#include "platform/gtk/picture_fit.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(PictureFit, KeepsTheAspectRatioWithBars) {
  struct Case {
    int pw, ph, aw, ah;
    PicturePlacement expected;
    bool whole;
  };
  // The smaller of the two ratios sets the scale, and the rest is split into equal bars: 1280 /
  // 640 = 2 and 1024 / 480 = 2.13, so the height is 960 and each bar (1024 - 960) / 2 = 32. Ratios
  // such as 1.8, 2.25 and 0.8 are not whole.
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}, true},
      {640, 480, 1280, 1024, {0, 32, 1280, 960}, true},
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}, false},
      {640, 480, 1920, 1080, {240, 0, 1440, 1080}, false},
      {320, 240, 1920, 1440, {0, 0, 1920, 1440}, true},
      {800, 600, 640, 480, {0, 0, 640, 480}, false},
  };
  for (const Case& c : cases) {
    const PicturePlacement p = FitPicture(c.pw, c.ph, c.aw, c.ah);
    EXPECT_EQ(p.x, c.expected.x) << c.aw << "x" << c.ah;
    EXPECT_EQ(p.y, c.expected.y) << c.aw << "x" << c.ah;
    EXPECT_EQ(p.width, c.expected.width) << c.aw << "x" << c.ah;
    EXPECT_EQ(p.height, c.expected.height) << c.aw << "x" << c.ah;
    EXPECT_EQ(IsWholeScale(p, c.pw, c.ph), c.whole) << c.aw << "x" << c.ah;
  }
}

TEST(PictureFit, PointerPositionsComeBackInGameCoordinates) {
  const PicturePlacement p = FitPicture(640, 480, 1280, 1024);  // 2×, 32-pixel bars
  struct Case {
    double ax, ay;
    int gx, gy;
  };
  // Positions round down and are not clamped to the picture: (5 - 32) / 2 = -13.5 gives -14, and
  // (1000 - 32) / 2 = 484 lies below the last row, 479.
  for (const Case& c : {Case{0, 32, 0, 0}, Case{1279, 991, 639, 479}, Case{641.5, 513, 320, 240},
                        Case{10, 5, 5, -14}, Case{10, 1000, 5, 484}}) {
    int gx = 0, gy = 0;
    AreaToGame(p, 640, 480, c.ax, c.ay, gx, gy);
    EXPECT_EQ(gx, c.gx) << c.ax << "," << c.ay;
    EXPECT_EQ(gy, c.gy) << c.ax << "," << c.ay;
  }
}

TEST(PictureFit, GameRectanglesCoverTheirScaledPixels) {
  const PicturePlacement p = FitPicture(640, 480, 1280, 1024);
  // The scaled rectangle grows by one pixel on each side: left is 10 × 2 - 1 = 19 and bottom is 30
  // × 2 + 32 + 1 = 93.
  const Rect shown = GameRectToArea(p, 640, 480, Rect{10, 20, 20, 30});
  EXPECT_EQ(shown.left, 19);
  EXPECT_EQ(shown.top, 71);
  EXPECT_EQ(shown.right, 41);
  EXPECT_EQ(shown.bottom, 93);
  // At the picture's edges that extra pixel is cut off, so the bars stay untouched.
  const Rect whole = GameRectToArea(p, 640, 480, Rect{0, 0, 640, 480});
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 32);
  EXPECT_EQ(whole.right, 1280);
  EXPECT_EQ(whole.bottom, 992);
}

}  // namespace
}  // namespace korv
