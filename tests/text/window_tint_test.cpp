// The tinted window background: whatever the tint cache holds, each drawing gives the tint
// of the pixels under the window at that moment.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/startup.h"
#include "graphics/blend_rows.h"
#include "graphics/stage.h"
#include "support/script_fixture.h"
#include "text/message_window.h"

namespace korv::test {
namespace {

class WindowTint : public ScriptFixture, public ::testing::Test {
 public:
  WindowTint() {
    engine().startup.screenWidth = 64;
    engine().startup.screenHeight = 48;
    CreateScreenSurfaces(engine());
    RestorePassSettings(engine());
    ResetMessageWindow(engine());
    MessageWindow& w = engine().text;
    w.winX1 = 5, w.winY1 = 6, w.winX2 = 40, w.winY2 = 30;
    w.textHidden = true;  // the background alone
  }

  // Fills the frame from a seed, draws the window and compares with a plain tint.
  // With a poke, one byte of row 10 under the window (counted from its left edge) is changed.
  void Check(int seed, std::int32_t colour, const char* what, int poke = -1) {
    engine().text.windowColour = colour;
    Surface& frame = engine().stage.workFrame;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width * 3; ++x)
        frame.RowFromTop(y)[x] = std::uint8_t(seed * (y < 20 ? 1 : y) + x * 7 + y * 13);
    std::vector<std::uint8_t> expected;
    Rect r;
    ASSERT_TRUE(WindowRect(engine(), r));
    if (poke >= 0) frame.RowFromTop(10)[r.left * 3 + poke] ^= 0x5A;
    const std::uint8_t bgr[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                 std::uint8_t(colour >> 16)};
    for (int y = 0; y < frame.height; ++y) {
      std::vector<std::uint8_t> row(frame.RowFromTop(y), frame.RowFromTop(y) + frame.width * 3);
      if (y >= r.top && y < r.bottom) TintRow(row.data() + r.left * 3, r.right - r.left, bgr);
      expected.insert(expected.end(), row.begin(), row.end());
    }
    DrawMessageWindow(engine(), Rect{0, 0, frame.width, frame.height});
    std::vector<std::uint8_t> drawn;
    for (int y = 0; y < frame.height; ++y)
      drawn.insert(drawn.end(), frame.RowFromTop(y), frame.RowFromTop(y) + frame.width * 3);
    EXPECT_EQ(drawn, expected) << what;
  }
};

TEST_F(WindowTint, EachDrawingTintsWhatLiesUnderTheWindow) {
  Check(1, 0x808080, "the first drawing");
  Check(1, 0x808080, "the same background again");
  Check(2, 0x808080, "the rows below 20 changed");
  Check(3, 0x808080, "and changed again");
  Check(3, 0x204060, "another colour");
  engine().text.winY2 = 25;
  Check(3, 0x204060, "a smaller window");
}

// The cache is taken in chunks of 32 bytes: a change in the first, a middle or the last
// chunk, at a chunk's edge or in the row's short tail, is tinted anew from its pixel on.
TEST_F(WindowTint, ARowThatDiffersSomewhereIsTintedAnewFromThere) {
  Check(4, 0x406080, "the cache filled");
  for (const int poke : {0, 1, 2, 31, 32, 33, 64, 95, 96, 100, 104}) {
    SCOPED_TRACE(poke);
    Check(4, 0x406080, "the row changed", poke);
    Check(4, 0x406080, "and back", -1);
  }
}

}  // namespace
}  // namespace korv::test
