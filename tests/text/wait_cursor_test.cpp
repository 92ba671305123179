// The wait cursor: its first cell drawn as the wait begins, then cell by cell over a saved
// copy of the screen, put back afterwards; a single-cell or missing cursor is never drawn.
#include "text/wait_cursor.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/surface.h"
#include "support/null_platform.h"

namespace korv::test {
namespace {

constexpr int kCell = 4;

// A cursor of `cells` cells side by side, cell k filled with the blue value 100 + k.
Surface MakeCursor(int cells) {
  Surface cursor;
  MakeBlankSurface(cursor, kCell * cells, kCell, 24);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell * cells; ++x)
      cursor.RowFromTop(y)[x * 3] = std::uint8_t(100 + x / kCell);
  cursor.cellCount = cells;
  cursor.interval = 100;
  cursor.transparency = TransparencyMode::kCopy;
  return cursor;
}

class WaitCursorTest : public ::testing::Test {
 protected:
  WaitCursorTest() : engine_(std::make_unique<Engine>(platform_.platform())) {
    MakeBlankSurface(engine().stage.displayFrame, 32, 16, 24);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) engine().stage.displayFrame.RowFromTop(y)[x * 3 + 1] = 7;
    engine().waits.cursorX = 30;  // partly off the right edge
    engine().waits.cursorY = 2;
  }
  Engine& engine() { return *engine_; }
  int BlueAt(int x, int y) { return engine().stage.displayFrame.RowFromTop(y)[x * 3]; }
  void Advance(int ms) { platform_.clock().SleepMs(ms); }

 private:
  NullPlatform platform_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(WaitCursorTest, EachDueCellIsDrawnAndTheScreenComesBack) {
  engine().waits.cursors[0] = MakeCursor(3);
  Surface* cursor = WaitCursorOf(engine(), 1);
  ASSERT_NE(cursor, nullptr);
  SaveCursorBackground(engine(), *cursor);
  AnimateWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 0);  // not due yet: nothing drawn
  for (int expectedCell : {1, 2, 0, 1}) {
    Advance(101);
    AnimateWaitCursor(engine(), *cursor);
    EXPECT_EQ(BlueAt(30, 2), 100 + expectedCell);
    EXPECT_EQ(BlueAt(31, 5), 100 + expectedCell);
  }
  RestoreCursorBackground(engine());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(BlueAt(x, y), 0) << x << "," << y;
}

TEST_F(WaitCursorTest, ASingleCellCursorIsNeverDrawn) {
  engine().waits.cursors[1] = MakeCursor(1);
  Surface* cursor = WaitCursorOf(engine(), 2);
  ASSERT_NE(cursor, nullptr);
  SaveCursorBackground(engine(), *cursor);
  ShowWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 0);
  Advance(1000);
  AnimateWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 0);
}

TEST_F(WaitCursorTest, AWaitStartsWithTheFirstCellAndStepsOnFromThere) {
  engine().waits.cursors[0] = MakeCursor(3);
  Surface* cursor = WaitCursorOf(engine(), 1);
  cursor->cell = 2;  // where an earlier wait left it
  SaveCursorBackground(engine(), *cursor);
  ShowWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 100);
  AnimateWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 100);  // the next cell is not due yet
  Advance(101);
  AnimateWaitCursor(engine(), *cursor);
  EXPECT_EQ(BlueAt(30, 2), 101);
}

TEST_F(WaitCursorTest, MissingCursorPicturesLeaveTheWaitsWithoutCursor) {
  LoadDefaultWaitCursors(engine());
  EXPECT_EQ(WaitCursorOf(engine(), 1), nullptr);
  EXPECT_EQ(WaitCursorOf(engine(), 2), nullptr);
  EXPECT_EQ(WaitCursorOf(engine(), 0), nullptr);
}

TEST_F(WaitCursorTest, ACursorFarOffScreenTouchesNothing) {
  engine().waits.cursors[0] = MakeCursor(2);
  engine().waits.cursorX = -100000;
  engine().waits.cursorY = 100000;
  Surface* cursor = WaitCursorOf(engine(), 1);
  SaveCursorBackground(engine(), *cursor);
  Advance(500);
  AnimateWaitCursor(engine(), *cursor);
  RestoreCursorBackground(engine());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(BlueAt(x, y), 0);
}

}  // namespace
}  // namespace korv::test
