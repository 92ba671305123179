/*
 * Runs the graphics commands in small scripts and checks the window pixels, the script's variables
 * and the transcript they leave. Most tests write bitmaps and a 0.txt into a GameFolder and let
 * RunStageGame play it; a status of 0 is a normal end and 1 a script error. Drawing commands reach
 * the window only through an effect other than 0, which is why many scripts finish with "print 1".
 * The last test calls the command functions directly on a fixture's engine, because it has to
 * change a file between two commands.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "graphics/graphics_commands.h"
#include "graphics/stage.h"
#include "graphics/stage_game.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

// Colours are written 0xRRGGBB, the form that ColourAt returns.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A 10×10 red square on a magenta (top-left key) field, 20×20.
Surface KeyedSquare(std::uint32_t colour) {
  return MakePicture(20, 20, [&](int x, int y) {
    // The bounds are half open: columns and rows 5 to 14 take the colour.
    return x >= 5 && x < 15 && y >= 5 && y < 15 ? colour : 0xFF00FF;
  });
}

TEST(StageCommands, BgColoursAndCentredPictures) {
  GameFolder folder;
  // Centred in 320 × 240, the picture starts at ((320 − 160) / 2, (240 − 120) / 2) = (80, 60) and
  // ends at (239, 179). The checks take the pixels just inside and just outside two opposite
  // corners.
  WriteBmp(folder, "small.bmp", MakePicture(160, 120, [](int, int) { return kGreen; }));
  folder.WriteText("0.txt", Script320("", "bg \"small.bmp\",1"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 79, 59), 0u);
  EXPECT_EQ(ColourAt(run.window, 80, 60), kGreen);
  EXPECT_EQ(ColourAt(run.window, 239, 179), kGreen);
  EXPECT_EQ(ColourAt(run.window, 240, 180), 0u);
  EXPECT_NE(run.transcript.find("effect: 1 0"), std::string::npos);

  GameFolder colours;
  // Effect 0 leaves the second colour unshown until "print 1".
  colours.WriteText("0.txt", Script320("", "bg white,1\nbg \"#102030\",0\nprint 1"));
  EXPECT_EQ(ColourAt(RunStageGame(colours).window, 5, 5), 0x102030u);
}

TEST(StageCommands, SpriteOrderAndCharacters) {
  GameFolder folder;
  WriteBmp(folder, "red.bmp", KeyedSquare(kRed));
  WriteBmp(folder, "blue.bmp", KeyedSquare(kBlue));
  WriteBmp(folder, "chara.bmp", MakePicture(40, 60, [](int, int) { return kGreen; }));
  // Red's square covers 5 to 14 and blue's, moved by 5, covers 10 to 19, so (12, 12) lies in both
  // and (18, 18) in blue alone. Sprite 600's square starts at (150, 190) and sprite 400's at (155,
  // 205), both within the centre character, which covers columns 140 to 179 and rows 180 to 239.
  folder.WriteText("0.txt", Script320("", R"(bg white,1
lsp 10,":l;red.bmp",0,0
lsp 20,":l;blue.bmp",5,5
lsp 600,":l;red.bmp",145,185
lsp 400,":l;blue.bmp",150,200
ld c,":c;chara.bmp",0
ld r,":c;chara.bmp",0
print 1)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 0, 0), kWhite);  // the key colour is transparent
  EXPECT_EQ(ColourAt(run.window, 12, 12), kRed);  // 10 over 20
  EXPECT_EQ(ColourAt(run.window, 18, 18), kBlue);
  // Centre character: x = 160 − 20, y = 240 − 60.
  EXPECT_EQ(ColourAt(run.window, 140, 180), kGreen);
  // One column left of the character, so its left edge is exact.
  EXPECT_EQ(ColourAt(run.window, 139, 180), kWhite);
  EXPECT_EQ(ColourAt(run.window, 152, 192), kGreen);  // sprite 600 under the character
  EXPECT_EQ(ColourAt(run.window, 157, 210), kBlue);   // sprite 400 over the character
}

TEST(StageCommands, HumanorderFirstLetterOnTopAndUnnamedHidden) {
  GameFolder folder;
  WriteBmp(folder, "a.bmp", MakePicture(200, 100, [](int, int) { return kRed; }));
  WriteBmp(folder, "b.bmp", MakePicture(200, 100, [](int, int) { return kBlue; }));
  // The positions are the centres of the characters. Pictures 200 wide at 100 and 200 cover
  // columns 0 to 199 and 100 to 299, so column 150 is in both and column 10 in the left one only.
  folder.WriteText("0.txt", Script320("humanpos 100,150,200\n", R"(bg white,1
ld l,":c;a.bmp",0
ld c,":c;a.bmp",0
ld r,":c;b.bmp",0
humanorder "rl",1)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 150, 200), kBlue);  // right over left
  EXPECT_EQ(ColourAt(run.window, 10, 200), kRed);
  // Without humanorder the right one is on top as well, and the centre one shows.
  GameFolder plain;
  WriteBmp(plain, "a.bmp", MakePicture(200, 100, [](int, int) { return kRed; }));
  WriteBmp(plain, "b.bmp", MakePicture(200, 100, [](int, int) { return kBlue; }));
  // The colours are swapped against the first game: red at the shared column now stands for the
  // right character.
  plain.WriteText("0.txt", Script320("humanpos 100,150,200\n",
                                     "bg white,1\nld l,\":c;b.bmp\",0\nld r,\":c;a.bmp\",1"));
  EXPECT_EQ(ColourAt(RunStageGame(plain).window, 150, 200), kRed);
}

TEST(StageCommands, EffectZeroKeepsTheDirtyRectangleForTheNextPrint) {
  GameFolder folder;
  WriteBmp(folder, "red.bmp", KeyedSquare(kRed));
  // The square covers 105 to 114 in both directions, so (110, 110) would be red if "print 0" had
  // shown it.
  folder.WriteText(
      "0.txt", Script320("", "bg white,1\nlsp 1,\":l;red.bmp\",100,100\nprint 0\nmov %1,1\nend"));
  const StageRun before = RunStageGame(folder);
  EXPECT_EQ(ColourAt(before.window, 110, 110), kWhite);
  // No command touches the sprite between the two prints, so "print 1" can show it only if "print
  // 0" left the changed area marked.
  folder.WriteText("0.txt",
                   Script320("", "bg white,1\nlsp 1,\":l;red.bmp\",100,100\nprint 0\nprint 1"));
  EXPECT_EQ(ColourAt(RunStageGame(folder).window, 110, 110), kRed);
}

TEST(StageCommands, NegativeAndMonochrome) {
  // Plays one game with the filter lines set between the background and the print. Each line needs
  // its own line end, as "print 1" follows directly. The background has one colour, so a single
  // pixel is enough to check.
  const auto runWith = [](const std::string& filters) {
    GameFolder folder;
    folder.WriteText("0.txt", Script320("", "bg \"#204060\",1\n" + filters + "print 1"));
    return ColourAt(RunStageGame(folder).window, 3, 3);
  };
  // Grey is the mean of the three channels: (32 + 64 + 96) / 3 = 64 here, and (223 + 191 + 159) /
  // 3 = 191 for the negative.
  const int g = (0x20 + 0x40 + 0x60) / 3;   // grey of the picture
  const int gn = (0xDF + 0xBF + 0x9F) / 3;  // grey of its negative
  EXPECT_EQ(runWith("nega 1\n"), 0xDFBF9Fu);
  // The grey scales the given colour, so pure red keeps 64 in red and 0 elsewhere.
  EXPECT_EQ(runWith("monocro #ff0000\n"), std::uint32_t(g * 255 / 255) << 16);
  // "nega 1" inverts before the grey is taken, so green and blue stay 0.
  EXPECT_EQ(runWith("nega 1\nmonocro #ff0000\n"), std::uint32_t(gn) << 16);
  // "nega 2" inverts after the recolouring: red becomes 255 − 64 = 191, and the empty green and
  // blue become 255.
  EXPECT_EQ(runWith("nega 2\nmonocro #ff0000\n"), (std::uint32_t(255 - g) << 16) | 0x00FFFFu);
  EXPECT_EQ(runWith("monocro #ff0000\nmonocro off\n"), 0x204060u);
}

TEST(StageCommands, MoveAlphaCellAndQueries) {
  GameFolder folder;
  WriteBmp(folder, "cells.bmp", MakePicture(30, 10, [](int x, int) {
             return x < 10 ? kRed : x < 20 ? kGreen : kBlue;
           }));
  // msp adds to the position and opacity, so -128 turns 255 into 127. amsp then sets the position
  // itself to (50, 60) and leaves the opacity alone. "csp -1" removes all sprites after the print,
  // so the window still shows the sprite while the second getspsize finds none.
  folder.WriteText("0.txt", Script320("", R"(bg black,1
lsp 5,":c/3,0,3;cells.bmp",0,0
cell 5,9
msp 5,10,20,-128
getspsize 5,%1,%2,%3
getspmode %4,5
vsp 5,0
getspmode %5,5
vsp 5,1
amsp 5,50,60
print 1
csp -1
getspsize 5,%6,%7)"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  // The width is that of one cell, 30 / 3 = 10, and the third result is the number of cells.
  EXPECT_EQ(run.num[1], 10);
  EXPECT_EQ(run.num[2], 10);
  EXPECT_EQ(run.num[3], 3);
  EXPECT_EQ(run.num[4], 1);
  EXPECT_EQ(run.num[5], 0);
  // A sprite that is gone reports size 0 and is no error.
  EXPECT_EQ(run.num[6], 0);
  EXPECT_EQ(run.num[7], 0);
  // Cell 9 of 3 drew cell 2 (blue) at alpha 127 over black.
  EXPECT_EQ(ColourAt(run.window, 55, 65), std::uint32_t(255 * 127 / 255));
}

// One faulty script line and the two parts of its error record, which the transcript joins as
// "error: caption: message".
struct ErrorCase {
  const char* line;
  const char* caption;
  const char* message;
};

TEST(StageCommands, FaultsStopWithTheirMessages) {
  // The rows cover sprite numbers, argument kinds and effects. An effect number that was not
  // defined fails differently from one given with a time, such as 19 or -7, which is refused as a
  // number. Effects 15 and 18 need a mask, and an empty name counts as none.
  const ErrorCase cases[] = {
      {"msp 7,1,1", "错误", "使用了没有定义的Sprite7。"},
      {"amsp 8,1,1", "错误", "使用了没有定义的Sprite8。"},
      {"lsp 1000,\"x.bmp\",0,0", "错误", "Sprite编号1000超出范围（0～999）。"},
      {"vsp -2,1", "错误", "Sprite编号-2超出范围（0～999）。"},
      {"monocro red", "语法错误",
       "monocro命令的下面是指定色彩#rrggbb或用off解除单色照片效果指定。"},
      {"getspmode 3,1", "语法错误", "getspmode的第一自变量为数字变量。"},
      {"getspsize 1,2,%2", "语法错误", "getspsize的第二自变量为数字变量。"},
      {"getspsize 1,%1,2", "语法错误", "getspsize的第三自变量为数字变量。"},
      {"getspsize 1,%1,%2,3", "语法错误", "getspsize的第四自变量为数字变量。"},
      {"mousecursor open", "错误", "mousecursor的参数是off或文件名称。"},
      {"mousecursor \"none.cur\"", "错误", "找不到游标档案。"},
      {"print 5", "错误", "使用了未定义的效果。"},
      {"print 300", "错误", "使用了未定义的效果。"},
      {"print 19,100", "错误", "不正确的效果编号。请检查EFFECT命令。"},
      {"print -7,100", "错误", "不正确的效果编号。请检查EFFECT命令。"},
      {"effect 1,10,500", "参数错误", "effect命令的第一参数为2～255。"},
      {"effect 256,10,500", "参数错误", "effect命令的第一参数为2～255。"},
      {"geteffectspeed 1", "语法错误", "geteffectspeed的第一自变量为数字变量。"},
      {"print 15,100", "错误", "效果15需要遮罩图档。"},
      {"print 18,100,\"\"", "错误", "效果18需要遮罩图档。"},
      {"print 99,100,\"nolib.dll/x\"", "错误", "效果使用的DLL指定错误。"},
  };
  for (const ErrorCase& c : cases) {
    GameFolder folder;
    // Each line gets its own game, because the first error ends the script.
    folder.WriteText("0.txt", Script320("", std::string("bg white,1\n") + c.line));
    const StageRun run = RunStageGame(folder);
    EXPECT_EQ(run.status, 1) << c.line;
    // Searches instead of comparing the whole transcript, since the background's effect is
    // recorded before the error.
    EXPECT_NE(run.transcript.find(std::string("error: ") + c.caption + ": " + c.message),
              std::string::npos)
        << c.line << "\n"
        << run.transcript;
  }
}

TEST(StageCommands, BadPositionLettersOnlyRunTheEffect) {
  GameFolder folder;
  WriteBmp(folder, "a.bmp", MakePicture(20, 20, [](int, int) { return kRed; }));
  // x, q and z name no position, so nothing is loaded, cleared or faded and the script goes on.
  // The same holds for vsp, spreload and cell on sprites that were not loaded, whereas msp and
  // amsp stop with an error.
  folder.WriteText(
      "0.txt",
      Script320(
          "",
          "bg white,1\nld x,\":c;a.bmp\",1\ncl q,1\ntal z,100,1\nvsp 3,1\nspreload 4\ncell 6,2"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  // A picture 20 high standing at the centre position would cover this pixel.
  EXPECT_EQ(ColourAt(run.window, 160, 230), kWhite);
}

TEST(StageCommands, GradationRecoloursKeyPixelsTopToBottom) {
  GameFolder folder;
  // Only column 1 has the key colour, green; the black columns show that other pixels are kept.
  WriteBmp(folder, "g.bmp",
           MakePicture(4, 5, [](int x, int) { return x == 1 ? 0x00FF00u : 0x000000u; }));
  // After the sprite number come the top colour, the bottom colour and the key colour, three
  // numbers each.
  folder.WriteText("0.txt", Script320("",
                                      "bg white,1\nlsp 2,\":c;g.bmp\",0,0\nsp_rgb_gradation "
                                      "2,255,0,0,0,0,255,0,255,0,0\nprint 1"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 1, 0), 0xFF0000u);
  // Row 2 of five is 2/4 of the way down, so red and blue are both 255 · 2 / 4 = 127.
  EXPECT_EQ(ColourAt(run.window, 1, 2), std::uint32_t(255 * 2 / 4) << 16 | (255 * 2 / 4));
  EXPECT_EQ(ColourAt(run.window, 1, 4), 0x0000FFu);
  EXPECT_EQ(ColourAt(run.window, 0, 4), 0u);
}

TEST(StageCommands, ExtremePositionsCellsAndSizesStayInBounds) {
  GameFolder folder;
  WriteBmp(folder, "a.bmp", KeyedSquare(kRed));
  // The values lie at or past the limits: positions and cells at the ends of int, opacities far
  // outside 0 to 255, sprites over the screen's edges, repeated or unknown letters, and negative
  // times. No pixel is checked; the test passes when the script runs to its end.
  folder.WriteText("0.txt", Script320("bgalia 300,200,500,500\n", R"(bg "a.bmp",1
lsp 1,":a/4,0,0;a.bmp",2147483647,-2147483648,900
msp 1,2147483647,2147483647,-99999
lsp 2,":l/3,0,0;a.bmp",-5,-5
cell 2,-2147483648
lsp 3,":c;a.bmp",310,230
cell 3,2147483647
ld l,":l;a.bmp",1
tal l,-40,1
humanorder "zzzlcrlcr",1
nega 7
print 10,-1
print 18,-100,"a.bmp"
quake 2147483647,200
quakex -5,100
quakey 3,-100
flushout -5
print 1)"));
  const StageRun run = RunStageGame(folder);
  EXPECT_EQ(run.status, 0) << run.transcript;
}

TEST(StageCommands, MousecursorTakesAFileOrOff) {
  GameFolder folder;
  // The content is no cursor image, so status 0 shows just that the file is found.
  folder.WriteBytes("hand.cur", "cursor");
  folder.WriteText(
      "0.txt",
      Script320("", "mousecursor \"hand.cur\"\nmousecursor off\nmousecursor \"hand.cur\""));
  EXPECT_EQ(RunStageGame(folder).status, 0);
}

TEST(StageCommands, SpreloadShowsTheChangedFile) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  engine.startup.screenWidth = 16;
  engine.startup.screenHeight = 16;
  CreateScreenSurfaces(engine);
  // Replaces the picture file. The temporary stream closes at the end of the statement, so the
  // bytes are written before the next command reads them.
  const auto write = [&](std::uint32_t colour) {
    std::ofstream(fixture.nullPlatform().gameFolder() / "p.bmp", std::ios::binary)
        << EncodeBmpFile(MakePicture(4, 4, [&](int, int) { return colour; }));
  };
  write(kRed);
  // The script text holds the arguments alone, because the command function is called directly and
  // reads them from there.
  fixture.SetScript("1,\":c;p.bmp\",0,0");
  cmd_lsp(engine);
  write(kGreen);
  // The arguments were consumed by the first call and have to be set again.
  fixture.SetScript("1,\":c;p.bmp\",0,0");
  cmd_lsp(engine);  // the same tag: the cached picture stays
  EXPECT_EQ(ColourAt(engine.stage.sprites[1].surface, 0, 0), kRed);
  fixture.SetScript("1");
  // Needs only the sprite number: the file is read again by the tag the sprite already has, which
  // shows the green that the second lsp did not pick up.
  cmd_spreload(engine);
  EXPECT_EQ(ColourAt(engine.stage.sprites[1].surface, 0, 0), kGreen);
}

}  // namespace
}  // namespace korv::test
