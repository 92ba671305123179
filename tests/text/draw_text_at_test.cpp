// DrawTextAt: the three text styles over a composed picture, the caller's cursor, clipping.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/stage.h"
#include "platform/codepage.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"
#include "text/cell_drawing.h"
#include "text/message_window.h"

namespace korv::test {
namespace {

class DrawTextAtTest : public testing::Test {
 protected:
  DrawTextAtTest() : backend_(Options()), engine_(backend_.platform()) {
    engine_.startup.screenWidth = 320;
    engine_.startup.screenHeight = 240;
    CreateScreenSurfaces(engine_);
    RestorePassSettings(engine_);
    engine_.text.fontSetting = "WenQuanYi Micro Hei Mono";
    ResetMessageWindow(engine_);
    std::fill(engine_.stage.background.pixels.begin(), engine_.stage.background.pixels.end(), 255);
  }
  HeadlessOptions Options() {
    HeadlessOptions options;
    options.gameDir = folder_.path();
    return options;
  }
  // The colours inside the first cell (side × side at the text origin).
  std::set<std::uint32_t> CellColours(int side = 26) {
    std::set<std::uint32_t> colours;
    const Surface& frame = engine_.stage.displayFrame;
    for (int y = 16; y < 16 + side; ++y)
      for (int x = 21; x < 21 + side; ++x) {
        const std::uint8_t* p = frame.RowFromTop(y) + x * 3;
        colours.insert(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
      }
    return colours;
  }
  GameFolder folder_;
  HeadlessBackend backend_;
  Engine engine_;
};

TEST_F(DrawTextAtTest, StylesDrawOverTheComposedPicture) {
  for (int style : {0, 1, 2}) {
    engine_.text.mojiType = style;
    int column = 0, row = 0;
    DrawTextAt(engine_, Utf8ToCp936("甲"), column, row, 0xFF0000);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
    const std::set<std::uint32_t> colours = CellColours(style == 2 ? 28 : 26);
    EXPECT_TRUE(colours.count(0xFF0000)) << style;
    EXPECT_TRUE(colours.count(0xFFFFFF)) << style;
    if (style == 1) {
      // No anti-aliasing: only the colour and the picture.
      EXPECT_EQ(colours.size(), 2u);
    } else {
      EXPECT_GT(colours.size(), 2u) << style;
    }
    if (style == 2) {
      // The black outline: some pixels are nearly black.
      EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](std::uint32_t c) {
        return (c >> 16) < 64 && ((c >> 8) & 255) < 64 && (c & 255) < 64;
      }));
    }
  }
}

TEST_F(DrawTextAtTest, StyleZeroIsRecordedInTheTextLayer) {
  engine_.text.mojiType = 0;
  int column = 0, row = 0;
  DrawTextAt(engine_, Utf8ToCp936("甲"), column, row, 0xFFFFFF);
  FlushTextLayer(engine_.text);
  const auto& coverage = engine_.text.coverage;
  EXPECT_TRUE(std::any_of(coverage.begin(), coverage.end(), [](std::uint8_t c) { return c != 0; }));
}

// A single-byte character before a double-byte one takes a cell of its own, so the
// character after it is drawn whole in the next cell, as it is drawn alone.
TEST_F(DrawTextAtTest, ALetterBeforeACharacterTakesItsOwnCell) {
  struct Run {
    const char* text;
    int column;  // the cell "二" ends up in
  };
  const Run runs[] = {{"A二", 1}, {"一A二", 2}, {"AB二", 1}, {"ABC二", 2}};
  const auto cell = [&](int column, int row) {
    std::vector<std::uint8_t> pixels;
    const Surface& frame = engine_.stage.displayFrame;
    for (int y = 16 + row * 28; y < 16 + row * 28 + 26; ++y)
      for (int x = 21 + column * 26; x < 21 + column * 26 + 26; ++x)
        pixels.insert(pixels.end(), frame.RowFromTop(y) + x * 3, frame.RowFromTop(y) + x * 3 + 3);
    return pixels;
  };
  for (int k = 0; k < 4; ++k) {
    int column = runs[k].column, row = 2 * k;
    DrawTextAt(engine_, Utf8ToCp936("二"), column, row, 0xFF0000);
    column = 0, row = 2 * k + 1;
    DrawTextAt(engine_, Utf8ToCp936(runs[k].text), column, row, 0xFF0000);
    EXPECT_EQ(cell(runs[k].column, 2 * k), cell(runs[k].column, 2 * k + 1)) << runs[k].text;
  }
}

TEST_F(DrawTextAtTest, CellsOutsideTheClipAreSkipped) {
  int column = 1000, row = 1000;
  DrawTextAt(engine_, Utf8ToCp936("甲乙"), column, row, 0xFF0000);
  int pixelColumn = -100000, pixelRow = -5;
  DrawTextAt(engine_, Utf8ToCp936("甲乙"), pixelColumn, pixelRow, 0xFF0000);
  int blanks = 0, blankRow = 0;
  DrawTextAt(engine_, "  \t", blanks, blankRow, 0xFF0000);
  EXPECT_EQ(blankRow, 0);                                // nothing was drawn: the cursor stays
  EXPECT_EQ(CellColours(), std::set<std::uint32_t>{0});  // still the reset's black
}

}  // namespace
}  // namespace korv::test
