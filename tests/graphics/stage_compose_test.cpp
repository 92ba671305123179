/*
 * Checks how ComposeFrame layers the stage into workFrame, using a 32 by 24 screen and flat
 * one-value pictures so that each expected pixel names the layer that won. Every test sets up
 * stage state through the fixture, composes, then reads single pixels back with At. workFrame
 * persists between calls, so a test can change the state and compose again to see what was
 * redrawn.
 */
#include <gtest/gtest.h>

#include "graphics/blit_reference.h"
#include "graphics/compose.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

class Compose : public testing::Test {
 protected:
  // The screen size is set before CreateScreenSurfaces runs; the background is a full-screen 0x10,
  // the value seen wherever nothing covers it.
  Compose() {
    engine().startup.screenWidth = 32;
    engine().startup.screenHeight = 24;
    CreateScreenSurfaces(engine());
    engine().stage.background = Solid(32, 24, 0x10);
  }
  Engine& engine() { return fixture_.engine(); }
  static Surface Solid(int w, int h, std::uint8_t value) {
    Surface s = MakeBlankSurface(w, h);
    std::fill(s.pixels.begin(), s.pixels.end(), value);
    return s;
  }
  // Replaces the slot's whole surface, so surface properties such as alpha must be set after this
  // call.
  void Put(int n, std::uint8_t value, int x, int y, int w = 4, int h = 4) {
    SpriteSlot& slot = engine().stage.sprites[n];
    slot.tag = "t";
    slot.visible = true;
    slot.x = x, slot.y = y;
    slot.surface = Solid(w, h, value);
  }
  // One byte stands for the pixel because Solid gives all its bytes the same value.
  std::uint8_t At(int x, int y) { return engine().stage.workFrame.RowFromTop(y)[x * 3]; }
  ScriptFixture fixture_;
};

// Higher sprite numbers lie further back: 998, 500, the characters, 499, then 0 in front. Pixel
// (3, 3) is covered by 998, 500, the character and 499, and shows 0x50.
TEST_F(Compose, LayersInOrderAndOnlyInsideTheRectangle) {
  Put(998, 0x20, 0, 0);
  Put(500, 0x30, 1, 1);
  engine().stage.characters[kCentre].tag = "c";
  engine().stage.characters[kCentre].surface = Solid(4, 4, 0x40);
  engine().stage.characters[kCentre].x = 2;
  Put(499, 0x50, 3, 3);
  Put(0, 0x60, 3, 0, 1, 1);
  ComposeFrame(engine());
  EXPECT_EQ(At(0, 0), 0x20);
  EXPECT_EQ(At(1, 1), 0x30);
  EXPECT_EQ(At(2, 1), 0x40);
  EXPECT_EQ(At(3, 3), 0x50);
  EXPECT_EQ(At(3, 0), 0x60);
  EXPECT_EQ(At(10, 10), 0x10);
  // The new value reaches the frame only when the rectangle includes x = 3; the first one stops
  // before it.
  engine().stage.sprites[0].surface = Solid(1, 1, 0x70);
  ComposeFrame(engine(), Rect{0, 0, 3, 3});  // outside: stays
  EXPECT_EQ(At(3, 0), 0x60);
  ComposeFrame(engine(), Rect{3, 0, 4, 1});
  EXPECT_EQ(At(3, 0), 0x70);
}

TEST_F(Compose, AllsphideKeepsCharactersOnlyWithNoteraseman) {
  Put(5, 0x20, 0, 0);
  engine().stage.characters[kLeft].tag = "l";
  engine().stage.characters[kLeft].surface = Solid(4, 4, 0x40);
  engine().stage.characters[kLeft].x = 8;
  engine().stage.allSpriteHide = true;
  ComposeFrame(engine());
  EXPECT_EQ(At(0, 0), 0x10);
  EXPECT_EQ(At(8, 0), 0x10);
  engine().stage.settings.notEraseMan = true;
  ComposeFrame(engine());
  EXPECT_EQ(At(0, 0), 0x10);
  EXPECT_EQ(At(8, 0), 0x40);
}

TEST_F(Compose, BackgroundAreaAndTheMenuScreenMode) {
  engine().stage.settings.backgroundArea = {true, 4, 2, 10, 5};
  engine().stage.background = Solid(10, 5, 0x33);
  Put(3, 0x20, 20, 20);
  engine().stage.settings.modeOrla = true;
  engine().stage.menuScreenShown = true;
  ComposeFrame(engine());
  EXPECT_EQ(At(3, 2), 0);
  // The area spans x 4 to 13 (4 + 10 - 1) and y 2 to 6 (2 + 5 - 1); the zero pixels checked lie
  // just beyond its edges.
  EXPECT_EQ(At(4, 2), 0x33);
  EXPECT_EQ(At(13, 6), 0x33);
  EXPECT_EQ(At(14, 6), 0);
  EXPECT_EQ(At(4, 7), 0);
  EXPECT_EQ(At(21, 21), 0);  // sprites 0 to 9 are left out on the menu screen
  engine().stage.menuScreenShown = false;
  ComposeFrame(engine());
  EXPECT_EQ(At(21, 21), 0x20);
}

TEST_F(Compose, AnOpaqueCoveringSpriteSkipsTheBackground) {
  // A picture that covers the screen: the background is not copied, which only shows
  // where the sprite does not draw (nowhere), so the result equals the sprite.
  Put(700, 0x44, -1, -1, 40, 30);
  // At (-1, -1), 40 by 30 reaches x 38 and y 28, past every screen edge.
  engine().stage.sprites[700].surface.alpha = 255;
  ComposeFrame(engine());
  EXPECT_EQ(At(0, 0), 0x44);
  EXPECT_EQ(At(31, 23), 0x44);
}

TEST_F(Compose, WindowBehindAppliesTheFiltersBeforeTheUpperSprites) {
  Put(10, 0x20, 0, 0);
  engine().stage.filters.negative = 1;
  ComposeFrame(engine());
  // The negative is 255 minus the value: 0x20 becomes 0xDF, sprite included.
  EXPECT_EQ(At(0, 0), 0xDF);
  engine().stage.settings.windowBack = true;
  ComposeFrame(engine());
  EXPECT_EQ(At(0, 0), 0x20);
  // The background is still inverted, 0x10 to 0xEF, while sprite 10 is drawn afterwards and keeps
  // 0x20.
  EXPECT_EQ(At(10, 10), 0xEF);
}

}  // namespace
}  // namespace korv::test
