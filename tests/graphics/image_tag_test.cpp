// The image tag grammar: what each form sets, and the forms refused as malformed.
#include "graphics/image_tag.h"

#include <gtest/gtest.h>

#include "support/script_fixture.h"

namespace korv::test {
namespace {

// One row of the table below: a tag and the fields that ParseImageTag must fill from it. An empty
// transparency stands for a tag that names no known mode.
struct TagCase {
  const char* tag;
  std::optional<TransparencyMode> transparency;
  int cellCount;
  // Holds the single time of the cell part, or -1 when the times are given as a list in angle
  // brackets.
  int interval;
  std::vector<std::int32_t> list;
  AnimationMode mode;
  const char* fileName;
};

TEST(ImageTag, OptionAndAnimationParts) {
  using T = TransparencyMode;
  using A = AnimationMode;
  // After the slash come the cell count, the time and the loop digit, where 0 is kLoop, 1 kOnce, 2
  // kBounce and 3 kNone. ":c/2,<100 300>,1" thus gives two cells, interval -1, the list {100, 300}
  // and kOnce. Digit 3 replaces the written time, here 200, with kNoAdvance. An unknown letter
  // such as x leaves the mode empty, but its cell part is still read.
  const TagCase cases[] = {
      {"bg.bmp", std::nullopt, 1, 0, {}, A::kLoop, "bg.bmp"},
      {":c;bg.bmp", T::kCopy, 1, 0, {}, A::kLoop, "bg.bmp"},
      {": \tl;a.bmp", T::kLeftUp, 1, 0, {}, A::kLoop, "a.bmp"},
      {":r;a.bmp", T::kRightUp, 1, 0, {}, A::kLoop, "a.bmp"},
      {":a/3,100,0;chr\\a.bmp", T::kAlpha, 3, 100, {}, A::kLoop, "chr\\a.bmp"},
      {":c/2,<100 300>,1;b.bmp", T::kCopy, 2, -1, {100, 300}, A::kOnce, "b.bmp"},
      {":c/3,<5,6;7>,2;b.bmp", T::kCopy, 3, -1, {5, 6, 7}, A::kBounce, "b.bmp"},
      {":l/4,200,3;c.bmp", T::kLeftUp, 4, kNoAdvance, {}, A::kNone, "c.bmp"},
      {":x/2,50,0;d.bmp", std::nullopt, 2, 50, {}, A::kLoop, "d.bmp"},
      {":#ff0080;e.bmp", T::kKey, 1, 0, {}, A::kLoop, "e.bmp"},
      {":!12;f.bmp", T::kKey, 1, 0, {}, A::kLoop, "f.bmp"},
  };
  for (const TagCase& c : cases) {
    // Each row gets its own engine, so nothing set by one tag can reach the next.
    ScriptFixture fixture;
    const ImageTag tag = ParseImageTag(fixture.engine(), c.tag);
    EXPECT_EQ(tag.transparency, c.transparency) << c.tag;
    EXPECT_EQ(tag.cellCount, c.cellCount) << c.tag;
    EXPECT_EQ(tag.interval, c.interval) << c.tag;
    EXPECT_EQ(tag.cellIntervals, c.list) << c.tag;
    EXPECT_EQ(tag.animMode, c.mode) << c.tag;
    EXPECT_EQ(tag.fileName, c.fileName) << c.tag;
  }
}

TEST(ImageTag, KeysMasksFiltersAndLayers) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  const ImageTag key = ParseImageTag(engine, ":#ff0080;e.bmp");
  // The six hex digits split into pairs: ff is 255, 00 is 0 and 80 is 128.
  EXPECT_EQ(std::tuple(key.keyRed, key.keyGreen, key.keyBlue), std::tuple(255, 0, 128));
  EXPECT_EQ(ParseImageTag(engine, ":!12;f.bmp").keyIndex, 12);
  const ImageTag mask = ParseImageTag(engine, ":mmask.bmp;g.bmp");
  EXPECT_EQ(mask.maskFile, "mask.bmp");
  EXPECT_EQ(mask.fileName, "g.bmp");
  // The filter block stands before the colon. Its commas separate the filters and also the three
  // numbers of RGB.
  const ImageTag filters = ParseImageTag(engine, "<B510, RGB255,0,0>:c;h.bmp");
  EXPECT_EQ(filters.filters.brightness, 510);
  EXPECT_EQ(filters.filters.colour, (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(filters.transparency, TransparencyMode::kCopy);
  EXPECT_TRUE(ParseImageTag(engine, "*3").layer);
  // The flag follows the presence of the cell part and not the number of cells: "/1" sets it, a
  // tag without a slash does not.
  EXPECT_FALSE(ParseImageTag(engine, ":c;x.bmp").animated);
  EXPECT_TRUE(ParseImageTag(engine, ":c/1,0,0;x.bmp").animated);
}

TEST(ImageTag, TextPictures) {
  ScriptFixture fixture;
  Engine& engine = fixture.engine();
  // "$3" is looked up while the tag is parsed, so the variable has to be filled first.
  engine.vars.str[3] = "abc";
  const ImageTag two = ParseImageTag(engine, ":s#ffffff#ff0000Hello");
  ASSERT_TRUE(two.text);
  EXPECT_EQ(two.text->colours, (std::vector<std::int32_t>{0xFFFFFF, 0xFF0000}));
  EXPECT_EQ(two.text->text, "Hello");
  EXPECT_FALSE(two.text->sized);
  const ImageTag sized = ParseImageTag(engine, ":s/24,24,2;#00ff00$3");
  ASSERT_TRUE(sized.text);
  EXPECT_TRUE(sized.text->sized);
  // 24 + 2 = 26: the first number is the width and the third the spacing.
  EXPECT_EQ(sized.text->width + sized.text->spacing, 26);
  EXPECT_EQ(sized.text->text, "abc");
  // Signs are accepted, and the fourth number, written "2xx", is read as 2.
  const ImageTag styled = ParseImageTag(engine, ":s/-4,+20,1,2xx;#000000t");
  EXPECT_EQ(styled.text->width, -4);
  EXPECT_EQ(styled.text->style, 2);
}

TEST(ImageTag, MalformedTagsStopTheScript) {
  const CaughtError tagError = Fault("Tag错误", "Tag的指定似乎不对。");
  // The rows break one rule each, among them a filter without its full set of numbers, a missing
  // time or loop digit, a list that is unclosed or shorter than the cell count, no semicolon
  // before the file name, and a key of five hex digits.
  const char* bad[] = {
      "<x>a.bmp",       "<r10>a.bmp",      "<rgb1,2>a.bmp",     "<rgb1 2 3>a.bmp", ":c/2;a.bmp",
      ":c/2,100;a.bmp", ":c/2,<100>,0;a",  ":c/2,<100 200,0;a", ":c/3,<1 2>,0;a",  ":c",
      ":c/2,100,0",     ":s/1,2;#ffffffx", ":s/1,2,3#ffffff",   ":#12345;a.bmp",
  };
  for (const char* tag : bad) {
    ScriptFixture fixture;
    EXPECT_EQ(CatchScriptError([&] { ParseImageTag(fixture.engine(), tag); }), tagError) << tag;
  }
  // A text tag without a colour has a message of its own, so it stands outside the table.
  ScriptFixture fixture;
  EXPECT_EQ(CatchScriptError([&] { ParseImageTag(fixture.engine(), ":sHello"); }),
            Fault("错误", "图档Tag:s之后是色彩指定#rrggbb。"));
}

}  // namespace
}  // namespace korv::test
