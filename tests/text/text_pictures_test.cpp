// Text sprites and ":s" pictures: sizes, cells, the shadow, the sprite slot's record, and
// bad input.
#include "text/text_pictures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/image_loader.h"
#include "graphics/stage.h"
#include "support/script_fixture.h"
#include "text/message_window.h"

namespace korv::test {
namespace {

class TextPictures : public ScriptFixture, public ::testing::Test {
 public:
  TextPictures() {
    engine().startup.screenWidth = 640;
    engine().startup.screenHeight = 480;
    CreateScreenSurfaces(engine());
    RestorePassSettings(engine());
    ResetMessageWindow(engine());
  }
  SpriteSlot& Sprite(int n) { return engine().stage.sprites[n]; }
};

// The colour (blue, green, red) and mask of pixel (x, y) of cell k.
struct Pixel {
  std::array<int, 3> colour;
  int mask;
};
Pixel At(const Surface& s, int k, int x, int y) {
  const int half = s.CellWidth() / 2;
  const std::uint8_t* c = s.RowFromTop(y) + (k * 2 * half + x) * 3;
  const std::uint8_t* m = s.RowFromTop(y) + (k * 2 * half + half + x) * 3;
  return {{c[0], c[1], c[2]}, m[0]};
}

TEST_F(TextPictures, BlockSizeCellsAndRecord) {
  // 10 cells of pitch 18 and 2 lines of pitch 20, shadow without an offset: 180 + 1 + 2 wide,
  // 40 + 2 high; three colours make six halves.
  Commands("strsp 7,\"AB\\CD\",30,40,10,2,16,16,2,4,1,1,#ff0000,#00ff00,\"#0000ff\"");
  const SpriteSlot& slot = Sprite(7);
  EXPECT_EQ(slot.tag, "bklg");
  EXPECT_TRUE(slot.surface.tag.empty());
  EXPECT_TRUE(slot.visible);
  EXPECT_EQ(slot.x, 30);
  EXPECT_EQ(slot.y, 40);
  const Surface& s = slot.surface;
  EXPECT_EQ(s.width, 6 * 183);
  EXPECT_EQ(s.height, 42);
  EXPECT_EQ(s.cellCount, 3);
  EXPECT_EQ(s.transparency, TransparencyMode::kAlpha);
  EXPECT_FALSE(s.isText);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ(s.interval, kNoAdvance);
  EXPECT_EQ(s.animMode, AnimationMode::kNone);
  // "\" starts a new line: ink in the first line's and the second line's rows.
  auto inkInRows = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 183; ++x)
        if (At(s, 0, x, y).mask < 128) return true;
    return false;
  };
  EXPECT_TRUE(inkInRows(0, 20));
  EXPECT_TRUE(inkInRows(20, 40));
  // The window's own settings are back.
  EXPECT_EQ(engine().text.charsPerLine, 23);
  EXPECT_EQ(engine().text.fontWidth, 26);
}

TEST_F(TextPictures, ALineBreakAfterAnOddSingleByteStillBreaks) {
  Commands("strsp 1,\"ABC\\DE\",0,0,10,2,16,16,0,4,0,0");
  const Surface& s = Sprite(1).surface;
  bool secondLine = false;
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < s.width / 2; ++x) secondLine |= At(s, 0, x, y).mask < 128;
  EXPECT_TRUE(secondLine);
}

TEST_F(TextPictures, WithoutColoursOneWhiteCell) {
  Commands("logsp 3,\"AB\",0,0");
  const Surface& s = Sprite(3).surface;
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_EQ(At(s, 0, 0, 0).colour, (std::array<int, 3>{255, 255, 255}));
}

TEST_F(TextPictures, ThePureRedOfAShadowedBlockKeepsItsEdges) {
  Commands("strsp 1,\"HH\",0,0,4,1,24,24,0,0,1,1,#ff0000");
  const Surface& s = Sprite(1).surface;
  int partial = 0, shadowOnly = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.CellWidth() / 2; ++x) {
      const Pixel p = At(s, 0, x, y);
      const bool onShadow = p.colour != std::array<int, 3>{0, 0, 255};
      if (p.mask > 0 && p.mask < 255 && !onShadow) ++partial;  // an edge off the shadow
      if (p.mask < 255 && p.colour == std::array<int, 3>{0, 0, 0}) ++shadowOnly;
    }
  EXPECT_GT(partial, 0);  // edges keep the straight red instead of red × coverage
  EXPECT_GT(shadowOnly, 0);
}

// The leftmost column and top row holding anything (text or shadow).
std::array<int, 2> FirstInk(const Surface& s) {
  std::array<int, 2> first{1 << 20, 1 << 20};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.CellWidth() / 2; ++x)
      if (At(s, 0, x, y).mask < 255) first = {std::min(first[0], x), std::min(first[1], y)};
  return first;
}

TEST_F(TextPictures, AShadowUpAndLeftMovesTheTextInside) {
  Commands("strsp 1,\"II\",0,0,2,1,20,20,0,0,0,0,#ffffff");
  const std::array<int, 2> plain = FirstInk(Sprite(1).surface);
  Commands("shadedistance -3,-2\nstrsp 1,\"II\",0,0,2,1,20,20,0,0,0,1,#ffffff");
  const Surface& s = Sprite(1).surface;
  EXPECT_EQ(s.CellWidth() / 2, 40 + 3 + 2);
  EXPECT_EQ(s.height, 20 + 2 + 2);
  // The shadow falls where the text stood without it; the text moved by (3, 2).
  EXPECT_EQ(FirstInk(s), plain);
  int black = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.CellWidth() / 2; ++x)
      black += At(s, 0, x, y).mask < 255 && At(s, 0, x, y).colour == std::array<int, 3>{0, 0, 0};
  EXPECT_GT(black, 0);
}

TEST_F(TextPictures, AnUnclosedRubyGroupIsPlainText) {
  Commands(
      "rubyon\nstrsp 1,\"(AB/CD\",0,0,4,1,20,20,0,20,0,0\nstrsp "
      "2,\"(AB/CD\",0,0,4,1,20,20,0,20,0,0");
  const Surface& a = Sprite(1).surface;
  int ink = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width / 2; ++x) ink += At(a, 0, x, y).mask < 255;
  EXPECT_GT(ink, 0);
}

TEST_F(TextPictures, SpritesOutsideTheTableReadTheirArgumentsAndDoNothing) {
  Commands(
      "strsp 1000,\"AB\",0,0,4,1,20,20,0,0,0,0,#ffffff\nlogsp -1,\"AB\",0,0\n"
      "logsp2 5000,\"AB\",0,0,1,1,1,1,#ff0000");
  EXPECT_EQ(rest(), "");
  for (const SpriteSlot& slot : engine().stage.sprites) EXPECT_TRUE(slot.tag.empty());
}

TEST_F(TextPictures, HugeSizesAreClamped) {
  Commands("strsp 1,\"AB\",0,0,100000,100000,2000,2000,0,0,0,0,#ffffff");
  const Surface& s = Sprite(1).surface;
  EXPECT_FALSE(s.HasPixels());  // 16 384 a side is too wide for two halves: nothing drawn
  Commands("strsp 2,\"AB\",0,0,-5,-5,20,20,0,0,0,0");
  EXPECT_EQ(Sprite(2).surface.height, 3);  // at least one pixel, and the border
}

TEST_F(TextPictures, TheStringPictureOfFourLettersAtPitchTwenty) {
  // "ABCD" at pitch 20: 40 pixels a half, plus the shadow pixel; colour × coverage.
  Surface& s = Sprite(4).surface;
  engine().text.shadow = true;
  LoadTaggedImage(engine(), s, ":s/20,20,0;#ff8000#00ff00ABCD");
  EXPECT_EQ(s.width, 2 * 2 * 41);
  EXPECT_EQ(s.height, 20);
  EXPECT_TRUE(s.isText);
  EXPECT_EQ(s.cellCount, 2);
  EXPECT_EQ(s.tag, ":s/20,20,0;#ff8000#00ff00ABCD");
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < 41; ++x) {
      const Pixel p = At(s, 0, x, y);
      if (p.mask == 255) {
        EXPECT_EQ(p.colour, (std::array<int, 3>{0, 0, 0}));
      }
    }
  // Without shadow: 40 pixels; spaces are skipped without advancing.
  engine().text.shadow = false;
  LoadTaggedImage(engine(), s, ":s/20,20,0;#ffffffA B CD");
  EXPECT_EQ(s.width, 2 * 60);
}

TEST_F(TextPictures, PlainAndOutlinedStylesAreBlackCards) {
  for (const char* tag : {":s/16,16,0,1;#ffff00AB", ":s/16,16,0,2;#ffff00AB"}) {
    Surface s;
    LoadTaggedImage(engine(), s, tag);
    ASSERT_TRUE(s.HasPixels()) << tag;
    EXPECT_TRUE(s.isText);
    int coloured = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width / 2; ++x) {
        const Pixel p = At(s, 0, x, y);
        EXPECT_EQ(p.mask, 0) << tag;
        coloured += p.colour == std::array<int, 3>{0, 255, 255};
      }
    EXPECT_GT(coloured, 0) << tag;
  }
}

TEST_F(TextPictures, TheSpriteFontDrawsSpritePicturesOnly) {
  Commands("spfont \"x\",10,12,2,2,0,0");
  Surface& sprite = Sprite(2).surface;
  LoadTaggedImage(engine(), sprite, ":s#ffffffABCD");
  EXPECT_EQ(sprite.height, 12);
  EXPECT_EQ(sprite.width, 2 * 24);  // pitch 12
  Surface other;
  engine().text.shadow = false;
  LoadTaggedImage(engine(), other, ":s#ffffffABCD");
  EXPECT_EQ(other.height, 26);  // the message window's font
  EXPECT_EQ(other.width, 2 * 52);
}

TEST_F(TextPictures, SpreloadLeavesTextSpritesAlone) {
  Commands("strsp 1,\"AB\",0,0,4,1,20,20,0,0,0,0,#ffffff\nspreload 1");
  EXPECT_TRUE(Sprite(1).surface.HasPixels());
  EXPECT_EQ(Sprite(1).tag, "bklg");
}

}  // namespace
}  // namespace korv::test
