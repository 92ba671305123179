/*
 * Checks how AdvanceCell steps a surface through its cells as time passes, and how AnimationTick
 * carries such a step to the display. The first test feeds rising times to one surface and
 * compares the cell after each call, so the surface has to remember when it last stepped. The
 * second sets the clock of a null platform by hand and runs a single tick over a sprite placed
 * directly in the stage.
 */
#include <gtest/gtest.h>

#include "graphics/animation.h"
#include "graphics/blit_reference.h"
#include "graphics/stage.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

// Takes the surface by value, so the caller's stays at its first cell, while steps add up within
// the list of times.
std::vector<int> CellsOver(Surface s, std::vector<unsigned> times) {
  std::vector<int> cells;
  for (unsigned now : times) {
    AdvanceCell(s, now);
    cells.push_back(s.cell);
  }
  return cells;
}

// Three cells side by side in 30 columns, so each is 10 pixels wide.
Surface Animated(AnimationMode mode, int interval) {
  Surface s = RandomSurface(30, 4, 1);
  s.cellCount = 3;
  s.interval = interval;
  s.animMode = mode;
  return s;
}

TEST(StageAnimation, LoopOnceBounceAndPerCellTimes) {
  // The ticks lie 101 apart, one more than the interval of 100, so each of them is due.
  const std::vector<unsigned> ticks = {101, 202, 303, 404, 505, 606, 707};
  EXPECT_EQ(CellsOver(Animated(AnimationMode::kLoop, 100), ticks),
            (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(CellsOver(Animated(AnimationMode::kOnce, 100), ticks),
            (std::vector<int>{1, 2, 2, 2, 2, 2, 2}));
  // The turn at either end does not repeat the end cell.
  EXPECT_EQ(CellsOver(Animated(AnimationMode::kBounce, 100), ticks),
            (std::vector<int>{1, 2, 1, 0, 1, 2, 1}));
  Surface listed = Animated(AnimationMode::kLoop, -1);
  listed.cellIntervals = {10, 500, 20};
  // Cell 0 lasts 10, so 11 steps on. At 100 only 89 of cell 1's 500 have passed; 512 − 11 = 501 is
  // enough. At 530 cell 2 has had 18 of its 20, and at 541 it wraps to 0.
  EXPECT_EQ(CellsOver(listed, {11, 100, 512, 530, 541}), (std::vector<int>{1, 1, 2, 2, 0}));
  // Not due: the interval has to be passed, not reached.
  EXPECT_EQ(CellsOver(Animated(AnimationMode::kLoop, 100), {100}), (std::vector<int>{0}));
  // A cell set outside the list still finds a time.
  listed.cell = 40;
  AdvanceCell(listed, 100000);
}

TEST(StageAnimation, TickRedrawsAnimatedSpritesAtOnce) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  // The screen size has to be set before CreateScreenSurfaces, which makes the surfaces from it.
  engine.startup.screenWidth = 40;
  engine.startup.screenHeight = 20;
  CreateScreenSurfaces(engine);
  SpriteSlot& slot = engine.stage.sprites[3];
  slot.tag = "x";
  slot.visible = true;
  slot.surface = Animated(AnimationMode::kLoop, 50);
  slot.surface.transparency = TransparencyMode::kCopy;
  // 60 is past the interval of 50, so exactly one step is due.
  fixture.nullPlatform().clock().now = 60;
  AnimationTick(engine);
  EXPECT_EQ(slot.surface.cell, 1);
  // The tick has shown its own change, so no area is left for a later print. The comparison below
  // reads bytes 30 to 59 of the top row, which are cell 1: ten pixels of three bytes.
  EXPECT_TRUE(DirtyIsEmpty(engine));
  EXPECT_TRUE(fixture.nullPlatform().transcript().records.empty());  // ticks are not recorded
  // The display frame shows cell 1 at the sprite's place.
  EXPECT_TRUE(std::equal(slot.surface.RowFromTop(0) + 30, slot.surface.RowFromTop(0) + 60,
                         engine.stage.displayFrame.RowFromTop(0)));
}

}  // namespace
}  // namespace korv::test
