/*
 * Runs whole screen effects, shakes and their script commands on a 64 × 48 screen, and checks the
 * picture left behind, the dirty rectangle, the time spent and the transcript record. The display
 * frame and the work frame start as different random pictures, so a run that shows the new picture
 * can be told from one that keeps the old. RunEffect is called directly or reached through
 * EffectTail, which reads its numbers from the text given to SetScript. Engine state carries over
 * between the runs of one test, so dirty is set or cleared again where a later check depends on
 * it.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/blit_reference.h"
#include "graphics/bmp_writer.h"
#include "graphics/effect_steps.h"
#include "graphics/effects.h"
#include "graphics/graphics_commands.h"
#include "graphics/stage.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

// The screen size has to be in startup before CreateScreenSurfaces runs; the two frames are then
// replaced by random pictures of that same size. The 16 × 16 mask is smaller than the screen and
// lies in the game folder, because RunEffect takes it by file name.
class EffectRun : public testing::Test {
 protected:
  EffectRun() {
    engine().startup.screenWidth = 64;
    engine().startup.screenHeight = 48;
    CreateScreenSurfaces(engine());
    engine().stage.displayFrame = RandomSurface(64, 48, 1, 24, {0, 0, 0}, 0);
    engine().stage.workFrame = RandomSurface(64, 48, 2, 24, {0, 0, 0}, 0);
    Surface mask = RandomSurface(16, 16, 3, 24, {0, 0, 0}, 0);
    std::ofstream(fixture_.nullPlatform().gameFolder() / "mask.bmp", std::ios::binary)
        << EncodeBmpFile(mask);
  }
  Engine& engine() { return fixture_.engine(); }
  std::uint32_t Now() { return fixture_.nullPlatform().clock().now; }
  const std::vector<std::string>& Records() { return fixture_.nullPlatform().transcript().records; }

  ScriptFixture fixture_;
};

TEST_F(EffectRun, EveryKindEndsWithTheNewPictureInItsRectangle) {
  const Surface work = engine().stage.workFrame;
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) {
    for (const std::optional<Rect>& rect :
         {std::optional<Rect>{}, std::optional<Rect>{Rect{3, 4, 31, 41}}}) {
      // The display is refilled for each run, since the run before has already left the new
      // picture in it.
      const Surface old = RandomSurface(64, 48, 100 + kind, 24, {0, 0, 0}, 0);
      engine().stage.displayFrame = old;
      // Dirty is made non-empty first, so that finding it empty afterwards proves the effect
      // cleared it.
      engine().stage.dirty = Rect{1, 1, 6, 6};
      RunEffect(engine(), kind, 320, std::string("mask.bmp"), rect);
      // Kind 17 ignores the rectangle and replaces the whole screen. For the others just the
      // rectangle may change: {3, 4, 31, 41} is 28 × 37 pixels, right and bottom excluded, and the
      // pixels around it must still be the old ones.
      const Rect r = kind == 17 || !rect ? Rect{0, 0, 64, 48} : *rect;
      Surface expected = old;
      CopyRect(work, expected, r);
      if (kind == 17) expected = work;
      EXPECT_TRUE(SamePixels(expected, engine().stage.displayFrame)) << "kind " << kind;
      EXPECT_TRUE(DirtyIsEmpty(engine()));
    }
  }
}

TEST_F(EffectRun, MosaicOutAndHoldLeaveTheDisplayAndDirtyTheScreen) {
  const Surface old = engine().stage.displayFrame;
  RunEffect(engine(), 90, 100, std::nullopt, std::nullopt);
  EXPECT_TRUE(SamePixels(old, engine().stage.displayFrame));
  EXPECT_EQ(engine().stage.dirty.right, 64);
  EXPECT_EQ(engine().stage.dirty.bottom, 48);
  // Kind 90 has just left right at 64, so without this the last check would pass even if kind 16
  // marked nothing.
  ClearDirty(engine());
  RunEffect(engine(), 16, 100, std::nullopt, std::nullopt);
  Surface expected = old;
  MosaicStep(old, expected, 80);  // the last, largest blocks on a narrow screen
  EXPECT_TRUE(SamePixels(expected, engine().stage.displayFrame));
  EXPECT_EQ(engine().stage.dirty.right, 64);
}

TEST_F(EffectRun, KindZeroDrawsNothingAndKeepsTheDirtyRectangle) {
  const Surface old = engine().stage.displayFrame;
  engine().stage.dirty = Rect{1, 2, 4, 5};
  RunEffect(engine(), 0, 500, std::nullopt, std::nullopt);
  EXPECT_TRUE(SamePixels(old, engine().stage.displayFrame));
  EXPECT_EQ(engine().stage.dirty.bottom, 5);
  EXPECT_TRUE(Records().empty());
}

// The first three fields are engine state set before the run, kind and duration are the arguments,
// and record is the transcript line that must come out.
struct Timing {
  int speed;
  bool skip;
  bool cut;
  int kind;
  int duration;
  const char* record;
};

TEST_F(EffectRun, SpeedSkipAndCutChangeKindAndDuration) {
  // Speed 1 halves the duration (1000 to 500) and skip mode divides it by eight (800 to 100);
  // together they give 800 / 16 = 50. Speed 2, or skip with effectCut, turns the kind into 1 and
  // leaves the duration alone, even for kind 99. A negative duration is recorded as 0.
  const Timing cases[] = {
      {0, false, false, 10, 1000, "effect: 10 1000"}, {1, false, false, 10, 1000, "effect: 10 500"},
      {2, false, false, 10, 1000, "effect: 1 1000"},  {2, false, false, 99, 1000, "effect: 1 1000"},
      {0, true, false, 10, 800, "effect: 10 100"},    {0, true, true, 10, 800, "effect: 1 800"},
      {0, true, true, 99, 800, "effect: 1 800"},      {1, true, false, 2, 800, "effect: 2 50"},
      {0, false, false, 10, -50, "effect: 10 0"},     {0, false, false, 15, 0, "effect: 15 0"},
  };
  for (const Timing& c : cases) {
    engine().stage.effectSpeed = c.speed;
    engine().waits.skipMode = c.skip;
    engine().stage.settings.effectCut = c.cut;
    const std::size_t before = Records().size();
    RunEffect(engine(), c.kind, c.duration, std::string("mask.bmp"), std::nullopt);
    ASSERT_EQ(Records().size(), before + 1);
    EXPECT_EQ(Records().back(), c.record);
  }
}

TEST_F(EffectRun, TimedKindsTakeAboutTheirDurationPlusThePause) {
  // The comb and scroll budgets scale with the screen size, so they are left out here.
  for (int kind : {2, 4, 10, 15, 16, 17, 18, 90}) {
    // The difference is unsigned, and 640 ms must come out between 213 and 690.
    const std::uint32_t start = Now();
    RunEffect(engine(), kind, 640, std::string("mask.bmp"), std::nullopt);
    const std::uint32_t spent = Now() - start;
    EXPECT_LE(spent, 640u + 30u + 20u) << kind;
    EXPECT_GE(spent, 640u / 3) << kind;  // budgets are cut by the integer divisions
  }
  const std::uint32_t start = Now();
  RunEffect(engine(), 1, 640, std::nullopt, std::nullopt);
  EXPECT_EQ(Now(), start);  // immediate, and no pause
}

TEST_F(EffectRun, EffectTailReadsNumbersAndDirectForms) {
  // One number is looked up as an effect definition, so "7" runs kind 2 for 160 ms; two numbers
  // are the kind and duration themselves.
  engine().stage.effects[7] = EffectDefinition{2, 160, std::nullopt};
  fixture_.SetScript("7");
  engine().stage.dirty = Rect{0, 0, 11, 11};
  EffectTail(engine());
  EXPECT_EQ(Records().back(), "effect: 2 160");
  fixture_.SetScript("10,300");
  EffectTail(engine());
  EXPECT_EQ(Records().back(), "effect: 10 300");
  fixture_.SetScript("0,300");
  engine().stage.dirty = Rect{0, 0, 11, 11};
  EffectTail(engine());
  EXPECT_EQ(engine().stage.dirty.right, 11);  // the direct kind 0 shows nothing
}

TEST_F(EffectRun, DefinitionsReadTheirArgumentsByKind) {
  fixture_.SetScript("2,1,500");
  cmd_effect(engine());
  EXPECT_EQ(engine().stage.effects[2].kind, 1);
  // rest() is the text the command left unread, which shows where it stopped. Kind 10 below
  // likewise leaves its image name, while kind 15 takes it.
  EXPECT_EQ(fixture_.rest(), ",500");  // kind 1 reads no duration
  fixture_.SetScript("3,15,400,\"mask.bmp\"");
  cmd_effect(engine());
  EXPECT_EQ(engine().stage.effects[3].duration, 400);
  EXPECT_EQ(engine().stage.effects[3].image, "mask.bmp");
  fixture_.SetScript("4,10,200,\"x\"");
  cmd_effect(engine());
  EXPECT_FALSE(engine().stage.effects[4].image.has_value());
  EXPECT_EQ(fixture_.rest(), ",\"x\"");
  fixture_.SetScript("10,300");
  cmd_windoweffect(engine());
  EXPECT_EQ(engine().stage.windowEffect.kind, 10);
  EXPECT_EQ(engine().stage.windowEffect.duration, 300);
  fixture_.SetScript("2");
  cmd_seteffectspeed(engine());
  // The argument names the variable that receives the speed, so the 2 set above must arrive in
  // num[3].
  fixture_.SetScript("%3");
  cmd_geteffectspeed(engine());
  EXPECT_EQ(engine().vars.num[3], 2);
}

TEST_F(EffectRun, ShakesTakeTheirTimeAndEndOnTheDisplayFrame) {
  std::uint32_t start = Now();
  fixture_.SetScript("0,500");
  cmd_quake(engine());
  EXPECT_EQ(Now() - start, 500u);
  // With a first argument of 0, quake still spends its 500 ms, but quakex returns without moving
  // the clock.
  start = Now();
  fixture_.SetScript("0,500");
  cmd_quakex(engine());
  EXPECT_EQ(Now(), start);
  start = Now();
  fixture_.SetScript("2,640");
  cmd_quakey(engine());
  EXPECT_EQ(Now() - start, 640u);  // 2 cycles of 16 positions, 20 ms each
  fixture_.SetScript("270");
  cmd_flushout(engine());
  EXPECT_EQ(engine().stage.displayFrame.pixels,
            std::vector<std::uint8_t>(engine().stage.displayFrame.pixels.size(), 255));
}

}  // namespace
}  // namespace korv::test
