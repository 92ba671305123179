// The lookback screen and the log commands, run end to end over the headless backend.
#include <gtest/gtest.h>

#include "graphics/bmp_writer.h"
#include "support/game_run.h"
#include "text/wait_run.h"

namespace korv::test {
namespace {

// Pixels of text (bright red channel) in the message window's first lines.
std::vector<bool> InkMask(const HeldPicture& picture) {
  std::vector<bool> mask;
  for (int y = 0; y < 100 && y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) mask.push_back(picture.At(x, y)[0] > 128);
  return mask;
}

double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either == 0 ? 0.0 : double(both) / double(either);
}

// How many text pixels are the lookback's yellow (little blue) rather than white.
double YellowShare(const HeldPicture& picture) {
  std::size_t ink = 0, yellow = 0;
  for (int y = 0; y < 100 && y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const auto rgb = picture.At(x, y);
      if (rgb[0] <= 128) continue;
      ++ink;
      yellow += rgb[2] < 100;
    }
  return ink == 0 ? 0.0 : double(yellow) / double(ink);
}

const char* kThreePages = "*define\ngame\n*start\n甲甲甲甲\\\n乙乙\\\n丙丙丙丙丙丙\\\n终@\nend\n";

TEST(LookbackGame, TheWheelAndTheKeysShowTheRightEarlierPage) {
  GameFolder folder;
  folder.WriteText("0.txt", kThreePages);
  // Waits 1-3 show the pages, 4 the last line; the lookback then shows the newest page (5)
  // and each page it turns to (6, 7, 8).
  const WaitRun run = RunWithInjections(
      folder,
      "click\nclick\nclick\nwheel 1\nwheel 1\nwheel 1\nwheel 1\nkey Down\nwheel -1\n"
      "wheel -1\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  ASSERT_EQ(run.pictures.size(), 9u) << run.transcript;
  const std::vector<bool> page[3] = {InkMask(run.pictures[0]), InkMask(run.pictures[1]),
                                     InkMask(run.pictures[2])};
  struct Case {
    int picture, page;
  };
  for (const Case& c : {Case{4, 2}, Case{5, 1}, Case{6, 0}, Case{7, 1}, Case{8, 2}}) {
    const std::vector<bool> shown = InkMask(run.pictures[c.picture]);
    for (int p = 0; p < 3; ++p) {
      if (p == c.page)
        EXPECT_GT(Overlap(shown, page[p]), 0.9) << "picture " << c.picture;
      else
        EXPECT_LT(Overlap(shown, page[p]), 0.6) << "picture " << c.picture << " page " << p;
    }
    EXPECT_GT(YellowShare(run.pictures[c.picture]), 0.9) << "picture " << c.picture;
  }
  EXPECT_LT(YellowShare(run.pictures[0]), 0.1);
  EXPECT_NE(run.transcript.find("end"), std::string::npos);
}

TEST(LookbackGame, RlookbackOpensItWithTheRightButtonAndMaxkaisoupageBoundsIt) {
  GameFolder folder;
  folder.WriteText("0.txt", std::string("*define\nmaxkaisoupage 2\ngame\n*start\nrlookback\n") +
                                (kThreePages + std::string("*define\ngame\n*start\n").size()));
  const WaitRun run = RunWithInjections(
      folder, "click\nclick\nclick\nrclick\nkey Up\nkey Up\nkey Up\nkey Escape\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  // The lookback opens on the newest page and reaches only the one before it.
  ASSERT_EQ(run.pictures.size(), 6u) << run.transcript;
  EXPECT_GT(Overlap(InkMask(run.pictures[4]), InkMask(run.pictures[2])), 0.9);
  EXPECT_GT(Overlap(InkMask(run.pictures[5]), InkMask(run.pictures[1])), 0.9);
}

// A 20 × 20 button of one colour; its top-left pixel is black (the transparent colour).
std::string Button(int red, int green) {
  Surface s = MakeBlankSurface(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (x == 0 && y == 0) continue;
      std::uint8_t* p = s.RowFromTop(y) + x * 3;
      p[1] = static_cast<std::uint8_t>(green);
      p[2] = static_cast<std::uint8_t>(red);
    }
  return EncodeBmpFile(s);
}

TEST(LookbackGame, TheButtonsShowWhereAPageLiesAndTurnToItWhenClicked) {
  GameFolder folder;
  folder.WriteBytes("uoncur.bmp", Button(255, 0));
  folder.WriteBytes("uoffcur.bmp", Button(128, 0));
  folder.WriteBytes("doncur.bmp", Button(0, 255));
  folder.WriteBytes("doffcur.bmp", Button(0, 128));
  // The window's right edge at x 400, its bottom at y 200.
  folder.WriteText("0.txt",
                   GameWithStart("setwindow 20,20,10,4,26,26,0,2,20,1,1,#336699,0,0,400,200\n"
                                 "甲甲\\\n乙乙\\\n丙丙\\\n终@"));
  const WaitRun run =
      RunWithInjections(folder,
                        "click\nclick\nclick\nwheel 1\nmove 390 10\nclick\nmove 390 190\nclick\n"
                        "key Escape\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  ASSERT_EQ(run.pictures.size(), 7u) << run.transcript;
  using Rgb = std::array<int, 3>;
  struct Case {
    int picture;
    Rgb up, down;
  };
  for (const Case& c : {Case{4, {128, 0, 0}, {0, 0, 0}},     // the newest page: no newer one
                        Case{5, {255, 0, 0}, {0, 128, 0}},   // turned by the highlighted up button
                        Case{6, {128, 0, 0}, {0, 0, 0}}}) {  // and back by the down button
    EXPECT_EQ(run.pictures[c.picture].At(390, 10), c.up) << c.picture;
    EXPECT_EQ(run.pictures[c.picture].At(390, 190), c.down) << c.picture;
  }
  EXPECT_NE(run.transcript.find("lookback: 1\nlookback: 2\nlookback: 1\nlookback: end\n"),
            std::string::npos)
      << run.transcript;
}

// Runs of single-byte characters among double-byte ones, and indented wraps: the waits, the
// page record and the lookback's picture of the page all follow the same cells as the window
// (the lookback draws the very same text pixels, in its own colour).
TEST(LookbackGame, MixedRunsAgreeInTheWindowTheRecordsAndTheLookback) {
  // Five cells a line, and wrapped lines indented by two.
  const char* narrow = "setwindow 21,16,5,16,26,26,0,2,0,1,1,#999999,0,0,639,479\nindent 2\n";
  struct Case {
    const char* setup;
    const char* text;  // one page, ending in its page wait
    int clickWaits;
    const char* page;  // the page record
  };
  for (const Case& c :
       {Case{"", "我用了A计划。@然后B计划也失败了。\\", 1, "我用了A计划。然后B计划也失败了。"},
        Case{"", "第2页。\\", 0, "第2页。"}, Case{"", "一AB中文\\", 0, "一AB中文"},
        Case{"", "一ABC中X文\\", 0, "一ABC中X文"}, Case{"", "一A@二\\", 0, "一A@二"},
        Case{narrow, "一二三四五六七\\", 0, "一二三四五\\\\　　六七"},
        Case{narrow, "一二三四A五六\\", 0, "一二三四A\\\\　　五六"}}) {
    GameFolder folder;
    folder.WriteText("0.txt", GameWithStart(std::string(c.setup) + c.text + "\n终@"));
    // The page's waits, then at the last one the lookback opens on the page.
    std::string input;
    for (int i = 0; i <= c.clickWaits; ++i) input += "click\n";
    const WaitRun run = RunWithInjections(folder, input + "wheel 1\nclick\nclick\n");
    ASSERT_EQ(run.status, 0) << c.text << "\n" << run.transcript;
    EXPECT_EQ(RecordsOf(run.transcript, "wait: click").size(), std::size_t(c.clickWaits) + 1)
        << c.text << "\n"
        << run.transcript;
    EXPECT_EQ(RecordsOf(run.transcript, "page: "),
              std::vector<std::string>{std::string("page: ") + c.page})
        << run.transcript;
    ASSERT_EQ(run.pictures.size(), std::size_t(c.clickWaits) + 3) << run.transcript;
    const HeldPicture& window = run.pictures[c.clickWaits];
    const HeldPicture& lookback = run.pictures[c.clickWaits + 2];
    EXPECT_TRUE(InkMask(window) == InkMask(lookback)) << c.text;
  }
}

TEST(LookbackGame, NothingToShowReturnsAtOnce) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("甲@"));
  const WaitRun run = RunWithInjections(folder, "wheel 1\nwheel 1\nclick\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.pictures.size(), 1u);
  EXPECT_EQ(run.transcript, "text: 甲@\nwait: click\nend\n");
}

TEST(LookbackGame, LogCommandsReadThePages) {
  GameFolder folder;
  folder.WriteText("0.txt",
                   "*define\ngame\n*start\n甲@乙\\\n丙\n丁\\\n戊\n"
                   "getlog $1,1\ngetlog $2,2\ngetlogtext $3,2\ngetlog $4,0\n"
                   "lookbackoff\n己\\\ngetlog $5,1\nlookbackon\nlookbackflush\n"
                   "getlog $6,1\ngettaglog $7,1\nend\n");
  const GameResult result = RunGameIn(folder, "click\nclick\nclick\nclick\n");
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[1], "丙\n丁");
  EXPECT_EQ(result.str[2], "甲乙");
  EXPECT_EQ(result.str[3], "甲乙");
  EXPECT_EQ(result.str[4], "戊\n");
  EXPECT_EQ(result.str[5], "丙\n丁");
  EXPECT_EQ(result.str[6], "");
  EXPECT_EQ(result.str[7], "");
}

TEST(LookbackGame, BadArgumentsStopWithTheCommandsMessage) {
  struct Case {
    const char* command;
    const char* record;
  };
  for (const Case& c :
       {Case{"getlog %1,1", "error: 语法错误: getlog的自变量为文字变量。"},
        Case{"gettaglog %1,1", "error: 语法错误: gettaglog的自变量为文字变量。"},
        Case{"getlogtext %1,1", "error: 语法错误: getlogtext的自变量为文字变量。"},
        Case{"lookbackcolor 5", "error: 错误: lookbackcolor的参数为#rrggbb的颜色指定。"}}) {
    const GameResult result = RunScript(GameWithStart(c.command));
    EXPECT_EQ(result.status, 1) << c.command;
    EXPECT_NE(result.transcript.find(c.record), std::string::npos) << c.command << "\n"
                                                                   << result.transcript;
  }
}

// The window effect of the lookback runs inside the click wait, but the input lines are for
// the lookback and the wait, not for the effect's own event handling.
TEST(LookbackGame, AWindowEffectDoesNotTakeTheInputMeantForTheLookback) {
  const GameResult run = RunScript(
      "*define\nwindoweffect 10,300\ngame\n*start\n第一页。\\\n第二页。@\n第三行。\\\nmov "
      "%1,7\nend\n",
      "click\nwheel 1\nwheel -1\nclick\nclick\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], 7) << run.transcript;
  EXPECT_NE(run.transcript.find("lookback: 1\nlookback: end\n"), std::string::npos)
      << run.transcript;
}

}  // namespace
}  // namespace korv::test
