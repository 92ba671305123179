// The direct drawing commands and the overlays by their pixels on the window.
#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "graphics/image_loader.h"
#include "graphics/picture_fixtures.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "graphics/stage_game.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Writes the pictures and a one-off script into a new folder and runs it as a game, so two runs
// within one test share no files or state. Script errors show up in status and transcript, which
// is why most callers check status before looking at pixels.
StageRun RunDrawing(const std::string& body,
                    const std::vector<std::pair<std::string, Surface>>& files = {}) {
  GameFolder folder;
  for (const auto& [name, picture] : files) WriteBmp(folder, name, picture);
  folder.WriteText("0.txt", Script320("", body));
  return RunStageGame(folder);
}

// Three 10 × 10 cells: red, green, blue.
Surface Cells() {
  return MakePicture(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
}

TEST(Overlays, BarsFillTheirShareAndNothingAtOrBelowZero) {
  // The arguments are number, value, left, top, width, height, maximum and colour. Bar 1 has 150
  // of 100 and runs on to 150 pixels, columns 10 to 159.
  const StageRun run = RunDrawing(R"(bg white,1
bar 0,50,10,10,200,8,100,#00ff00
bar 1,150,10,30,100,8,100,#ff0000
bar 2,0,10,50,100,8,100,#0000ff
bar 3,5,10,70,100,8,0,#0000ff
bar 100,5,10,90,100,8,10,#0000ff
print 1)");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 10, 10), kGreen);
  // The last filled pixel: 100 columns from 10 end at 109, and 8 rows from 10 end at 17.
  EXPECT_EQ(ColourAt(run.window, 109, 17), kGreen);
  EXPECT_EQ(ColourAt(run.window, 110, 10), kWhite);  // 200 × 50 / 100
  EXPECT_EQ(ColourAt(run.window, 10, 18), kWhite);
  EXPECT_EQ(ColourAt(run.window, 159, 30), kRed);  // longer than its width
  EXPECT_EQ(ColourAt(run.window, 160, 30), kWhite);
  EXPECT_EQ(ColourAt(run.window, 10, 50), kWhite);  // value 0
  EXPECT_EQ(ColourAt(run.window, 10, 70), kWhite);  // maximum 0
  EXPECT_EQ(ColourAt(run.window, 10, 90), kWhite);  // outside the table
}

TEST(Overlays, ClearedBarsStayUntilTheirAreaIsComposed) {
  const StageRun stays =
      RunDrawing("bg white,1\nbar 0,1,10,10,20,8,1,#0000ff\nprint 1\nbarclear\nprint 1");
  // barclear alone changes no pixels, and the print after it finds nothing new to compose there.
  // In the second run the new background has the whole screen composed, and the bar is gone.
  EXPECT_EQ(ColourAt(stays.window, 12, 12), kBlue);
  const StageRun gone =
      RunDrawing("bg white,1\nbar 0,1,10,10,20,8,1,#0000ff\nprint 1\nbarclear\nbg black,1");
  EXPECT_EQ(ColourAt(gone.window, 12, 12), 0u);
}

TEST(Overlays, NumbersAreRightAlignedInThreeCells) {
  const StageRun run = RunDrawing(
      "bg black,1\nprnum 0,7,10,10,16,24,#ffffff\nprnum 1,1234,10,50,16,24,#ffffff\nprint 1");
  ASSERT_EQ(run.status, 0) << run.transcript;
  // True if a pixel in the half-open box is not the black of the background, so the faint edges of
  // a glyph count as ink too.
  auto inkIn = [&](int left, int right, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (ColourAt(run.window, x, y) != 0) return true;
    return false;
  };
  // Cells 16 wide from column 10 cover 10 to 25, 26 to 41 and 42 to 57; a lone digit belongs in
  // the third.
  EXPECT_FALSE(inkIn(10, 42, 10, 34));  // two blank cells
  EXPECT_TRUE(inkIn(42, 58, 10, 34));   // the 7
  EXPECT_FALSE(inkIn(58, 100, 10, 34));
  EXPECT_TRUE(inkIn(10, 26, 50, 74));  // "123" of 1234, cut at three cells
  EXPECT_FALSE(inkIn(58, 100, 50, 74));
}

TEST(DrawingCommands, FillsClearAndDrawLastUntilTheNextComposition) {
  const StageRun filled = RunDrawing("bg white,1\ndrawfill 256,511,-256\ndraw");
  // 256, 511 and -256 have the low bytes 0, 255 and 0, which gives pure green.
  EXPECT_EQ(ColourAt(filled.window, 5, 5), 0x00FF00u);  // each component's low byte
  const StageRun back = RunDrawing("bg white,1\ndrawclear\ndraw\nbg white,1");
  EXPECT_EQ(ColourAt(back.window, 5, 5), kWhite);
  // ofscpy reads back what the window shows.
  const StageRun copied = RunDrawing("bg white,1\ndrawfill 0,0,255\ndraw\ndrawclear\nofscpy\ndraw");
  // drawclear is not followed by draw, so the window is still blue when ofscpy copies it over the
  // cleared picture. Without that copy the last draw would show black.
  EXPECT_EQ(ColourAt(copied.window, 5, 5), kBlue);
}

TEST(DrawingCommands, DrawspClampsAndKeepsCellAndAlpha) {
  // The sprite is loaded hidden, yet drawsp draws it. Of the cells 0 to 2, a request for 9 becomes
  // 2 and one for -3 becomes 0; sprite number 1000 is out of range and draws nothing.
  const StageRun run = RunDrawing(R"(bg white,1
lsph 1,":c/3,0,3;cells.bmp",0,0
drawsp 1,9,255,0,0
drawsp 1,-3,255,20,0
drawsp 1,1,128,40,0
drawsp 1000,1,255,60,0
draw)",
                                  {{"cells.bmp", Cells()}});
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 5, 5), kBlue);       // the last cell
  EXPECT_EQ(ColourAt(run.window, 25, 5), kRed);       // cell 0
  // Red and blue keep 255 × (255 - 128) / 255 = 127, or 0x7F, of the white; green is 255 in both
  // colours and stays.
  EXPECT_EQ(ColourAt(run.window, 45, 5), 0x7FFF7Fu);  // green at alpha 128 over white
  EXPECT_EQ(ColourAt(run.window, 65, 5), kWhite);
}

TEST(DrawingCommands, DrawspThreeMapsTheCellAroundItsCentre) {
  // An alpha-layout picture: a 10 × 10 colour half, opaque mask.
  const Surface alpha = MakePicture(20, 10, [](int x, int) { return x < 10 ? kRed : 0u; });
  // The last four numbers are a 2 × 2 matrix in thousandths, so 1000,0,0,1000 leaves the size
  // alone and 2000 in the first place doubles the width. Four times 1000 gives 1 × 1 - 1 × 1 = 0,
  // which flattens the cell to a line.
  const StageRun run = RunDrawing(R"(bg white,1
lsph 1,":a;alpha.bmp",0,0
drawsp3 1,0,255,100,100,1000,0,0,1000
drawsp3 1,0,255,200,100,2000,0,0,1000
drawsp3 1,0,255,100,200,1000,1000,1000,1000
draw)",
                                  {{"alpha.bmp", alpha}});
  ASSERT_EQ(run.status, 0) << run.transcript;
  // Unscaled: the cell's pixel (5, 5) on (100, 100), so columns 95 … 104.
  EXPECT_EQ(ColourAt(run.window, 95, 95), kRed);
  EXPECT_EQ(ColourAt(run.window, 104, 104), kRed);
  EXPECT_EQ(ColourAt(run.window, 94, 100), kWhite);
  EXPECT_EQ(ColourAt(run.window, 105, 100), kWhite);
  // Twice as wide: columns 190 … 209.
  EXPECT_EQ(ColourAt(run.window, 190, 100), kRed);
  EXPECT_EQ(ColourAt(run.window, 209, 100), kRed);
  EXPECT_EQ(ColourAt(run.window, 211, 100), kWhite);
  // Determinant 0: nothing.
  EXPECT_EQ(ColourAt(run.window, 100, 200), kWhite);
}

TEST(DrawingCommands, Drawsp2PutsTheAlphaBackAndKeepsTheCell) {
  const StageRun run = RunDrawing(R"(bg white,1
lsph 1,":c/3,0,3;cells.bmp",200,200
drawsp2 1,1,128,100,100,100,100,0
draw
vsp 1,1
print 1)",
                                  {{"cells.bmp", Cells()}});
  ASSERT_EQ(run.status, 0) << run.transcript;
  // The print composes the area of the sprite at (200, 200), so what drawsp2 drew here stays on
  // the window.
  EXPECT_EQ(ColourAt(run.window, 100, 100), 0x7FFF7Fu);  // drawn half through, left there
  // Cell 0 would be red, and an alpha still at 128 would give 0x7FFF7F, so plain green proves both
  // halves of the rule.
  EXPECT_EQ(ColourAt(run.window, 205, 205), kGreen);     // cell 1 kept, opaque again
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// Runs single commands on an engine set up by hand instead of a whole game, so a test can look at
// engine state between two commands. The screen size is set before CreateScreenSurfaces so that it
// is in place when the surfaces are made.
class WindowPicture : public ScriptFixture, public ::testing::Test {
 protected:
  WindowPicture() {
    engine().startup.screenWidth = 320;
    engine().startup.screenHeight = 240;
    CreateScreenSurfaces(engine());
  }
  // Replaces w.bmp with a picture of one colour. The file is written past the engine, so the
  // platform's view of the folder is refreshed afterwards.
  void Write(std::uint32_t colour) {
    WriteFile(nullPlatform().gameFolder() / "w.bmp",
              EncodeBmpFile(MakePicture(4, 4, [&](int, int) { return colour; })));
    nullPlatform().files().Refresh();
  }
  // One dispatch follows each SetScript, so pass one command at a time.
  void Run(const std::string& line) {
    SetScript(line);
    DispatchAtCursor(engine());
  }
};

TEST_F(WindowPicture, SpreloadAndGradationOfMinusOneReachTheMessageWindowsPicture) {
  MessageWindow& w = engine().text;
  Write(kRed);
  w.windowTag = ":c;w.bmp";
  LoadTaggedImage(engine(), w.windowPicture, w.windowTag);
  // Changes the file only; the loaded picture is still red, so blue after spreload shows that it
  // was read again through windowTag.
  Write(kBlue);
  Run("spreload -1");
  EXPECT_EQ(ColourAt(w.windowPicture, 0, 0), kBlue);
  Run("sp_rgb_gradation -1,255,255,255,255,255,255,0,0,255,0");
  EXPECT_EQ(ColourAt(w.windowPicture, 0, 0), kWhite);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST_F(WindowPicture, BltCopiesTheButtonPictureOntoTheWindowOnly) {
  Stage& stage = engine().stage;
  // Puts the black DisplayFrame on the window first, so the later checks for 0 have a known
  // ground.
  RepaintWindow(engine());
  stage.buttonPicture = MakePicture(20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; });
  Run("blt 100,50,10,10,10,0");  // six arguments: no scaling
  // The source starts at column 10 of the button picture, its green half.
  EXPECT_EQ(ColourAt(stage.shown, 100, 50), kGreen);
  EXPECT_EQ(ColourAt(stage.shown, 109, 59), kGreen);
  EXPECT_EQ(ColourAt(stage.shown, 110, 50), 0u);
  Run("blt 0,0,40,10,0,0,20,10");  // twice as wide
  // At double width, column 18 comes from source column 9, still red, and column 22 from column
  // 11, already green.
  EXPECT_EQ(ColourAt(stage.shown, 18, 5), kRed);
  EXPECT_EQ(ColourAt(stage.shown, 22, 5), kGreen);
  EXPECT_EQ(ColourAt(stage.displayFrame, 100, 50), 0u);  // the DisplayFrame is not changed
  // The repaint takes the window from the DisplayFrame again, which wipes out what blt copied.
  RepaintWindow(engine());
  EXPECT_EQ(ColourAt(stage.shown, 100, 50), 0u);
}

}  // namespace
}  // namespace korv::test
