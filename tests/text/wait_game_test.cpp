// Click and page waits, skip and automatic modes and the timed waits, run end to end over
// the headless backend.
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "graphics/bmp_writer.h"
#include "host/host.h"
#include "support/game_run.h"
#include "text/wait_run.h"

namespace korv::test {
namespace {

// Runs small scripts in-process and judges them by exit status, transcript, number variables and
// the pictures held at each wait. A script goes into 0.txt of a game folder; input lines feed the
// backend, while menu commands and window events are posted at the n-th player wait or at a
// virtual time. Scripts time themselves: resettimer before a command and gettimer after it leave
// its length in a variable, which the test holds against a lower and an upper bound. Repeat,
// Number and Pages build the long inputs, scripts and expected records, so the script and the
// expectation share one spelling of the page numbers.
std::string Repeat(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// Full-width digits: the text stays in whole double-byte cells.
std::string Number(int n) {
  // Each digit becomes three UTF-8 bytes, EF BC and 90 plus the digit, so 12 gives EF BC 91 EF BC
  // 92.
  std::string out;
  for (char digit : std::to_string(n)) out += "\xEF\xBC" + std::string(1, char(0x90 + digit - '0'));
  return out;
}

std::string Pages(int from, int to) {
  std::string out;
  // Both ends count: Pages(1, 2) gives two lines, each closed by the backslash that makes a page
  // wait. With from above to the result is empty.
  for (int i = from; i <= to; ++i) out += "第" + Number(i) + "页\\\n";
  return out;
}

TEST(WaitGame, TwoHundredPagesSteppedByClicksGiveOnePageRecordEach) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart(Pages(1, 200)));
  // One click per page and none to spare: if a page wait used up two clicks, the input would run
  // out near page 100 and the counts below would fall short.
  const WaitRun run = RunWithInjections(folder, Repeat("click\n", 200));
  EXPECT_EQ(run.status, 0);
  const auto pages = RecordsOf(run.transcript, "page: ");
  // An assertion, not an expectation, because the loop below indexes 200 entries.
  ASSERT_EQ(pages.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(pages[i], "page: 第" + Number(i + 1) + "页");
  EXPECT_EQ(RecordsOf(run.transcript, "wait: page").size(), 200u);
  EXPECT_EQ(RecordsOf(run.transcript, "end").size(), 1u);
}

TEST(WaitGame, ReadTextSkipReplaysTheReadPartAndStopsAtTheFirstUnreadStatement) {
  GameFolder folder;
  // kidokuskip has to stand before game in the define block, so this script is written out instead
  // of going through GameWithStart.
  folder.WriteText("0.txt", "*define\nkidokuskip\ngame\n*start\n" + Pages(1, 10) + "end\n");
  // First run: five pages read, the sixth shown when the input runs out.
  const WaitRun first = RunWithInjections(folder, Repeat("click\n", 5));
  // Running out of input is a normal end with status 0, which lets the first run stop in the
  // middle of the script.
  ASSERT_EQ(first.status, 0);
  ASSERT_FALSE(first.readFlags.empty());
  // The flags are taken from the engine's memory and written by the test, so the second run starts
  // from what the first one recorded. The temporary stream closes at the end of this statement,
  // before that run opens the folder.
  std::ofstream(folder.path() / "kidoku.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(first.readFlags.data()),
             static_cast<std::streamsize>(first.readFlags.size()));

  const WaitRun second = RunWithInjections(folder, "key n\nclick\n");
  EXPECT_EQ(second.status, 0);
  // Page 1 still waits, because skip mode starts with the n key pressed at that wait. Page 6
  // counts as read although no click ever ended it: it had been shown. Page 7 is the first unread
  // one, so skip goes off there and the single click is spent on it; page 8 then finds no input.
  std::string expected = "text: 第１页\\\nwait: page\nskip: on\npage: 第１页\n";
  // Pages 2 to 6 have no "wait: page" record: in skip mode the wait is passed without being begun.
  for (int i = 2; i <= 6; ++i)
    expected += "text: 第" + Number(i) + "页\\\npage: 第" + Number(i) + "页\n";
  expected +=
      "skip: off\ntext: 第７页\\\nwait: page\npage: 第７页\ntext: 第８页\\\n"
      "wait: page\ninput exhausted\n";
  EXPECT_EQ(second.transcript, expected);
}

TEST(WaitGame, SkipModePassesWaitsUntilAClickOrSkipoffEndsIt) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("click\nisskip %1\nclick\nisskip %2\nskipoff\n"
                                          "isskip %3\nclick\n"));
  // The n key answers the first click wait. The second click command falls in skip mode and leaves
  // no record, so the click in the input is still there for the third, after skipoff.
  const WaitRun run = RunWithInjections(folder, "key n\nclick\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], 1);
  EXPECT_EQ(run.num[2], 1);
  EXPECT_EQ(run.num[3], 0);
  EXPECT_EQ(run.transcript, "wait: click\nskip: on\nskip: off\nwait: click\nend\n");
}

TEST(WaitGame, AClickInSkipModeOnlyEndsSkipMode) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("click\nwait 100\nisskip %1\nclick\nisskip %2"));
  // The click during `wait` stops skip mode and counts for nothing else: the next click wait
  // waits for the next click.
  const WaitRun run = RunWithInjections(folder, "key n\nsleep 20\nclick\nclick\n");
  EXPECT_EQ(run.status, 0);
  // %1 is read after the timed wait, so 0 shows that the click which fell 20 ms into it had
  // already ended skip mode.
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.transcript,
            "wait: click\nskip: on\nwait: timed 100\nskip: off\nwait: click\nend\n");
}

// The automatic mode is switched on from the menu at the first wait.
TEST(WaitGame, AutomaticModeEndsEachWaitAfterTheVoiceAndTheTime) {
  GameFolder folder;
  // The 2500 and 1500 here come back as the bounds of cases 2 and 3. Both exceed the automatic
  // time of 1000, so in those cases the sound decides when the wait ends.
  folder.WriteBytes("voice.wav", MakeLevelWav(1000, 2500));
  folder.WriteBytes("wave.wav", MakeLevelWav(1000, 1500));
  // The first click wait is there for the menu command and is not timed. The looping wave must not
  // hold its wait, which would never end, so case 4 expects the plain 1000 ms. The negative time
  // at the end counts per cell: -100 means 100 ms for each.
  folder.WriteText("0.txt",
                   "*define\nautomode\nautomode_time 1000\ngame\n*start\n"
                   "click\n"
                   "resettimer\nclick\ngettimer %1\n"
                   "dwave 0,\"voice.wav\"\nresettimer\nclick\ngettimer %2\n"
                   "wave \"wave.wav\"\nresettimer\nclick\ngettimer %3\n"
                   "waveloop \"wave.wav\"\nresettimer\nclick\ngettimer %4\n"
                   "wavestop\nautomode_time -100\n"
                   "resettimer\n!s0一二三四五六七八九十一二三四五六七八九十@\ngettimer %5\n"
                   "end\n");
  // The input is empty, so no click can end a wait and the measured times are the automatic mode's
  // own.
  const WaitRun run =
      RunWithInjections(folder, "", {{.atWait = 1, .event = MenuEvent(menu::kAuto)}});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("auto: on"), std::string::npos);
  // The lower bound is included, the upper one is not.
  struct Case {
    int variable, atLeast, below;
  };
  // The line holds "!s0", 20 cells and "@": 22 cells by its length, 2200 ms and the
  // window's own showing.
  for (const Case& c : {Case{1, 1000, 1020}, Case{2, 2500, 2520}, Case{3, 1500, 1520},
                        Case{4, 1000, 1020}, Case{5, 2200, 2400}}) {
    EXPECT_GE(run.num[c.variable], c.atLeast) << "%" << c.variable;
    EXPECT_LT(run.num[c.variable], c.below) << "%" << c.variable;
  }
}

TEST(WaitGame, AutomaticModeNeedsTheDefinitionBlocksPermission) {
  GameFolder folder;
  // Without automode in the script, the same menu command leaves no "auto: on" record, and the
  // wait lasts until the click from the input.
  folder.WriteText("0.txt", GameWithStart("click\nisskip %1"));
  const WaitRun run =
      RunWithInjections(folder, "click\n", {{.atWait = 1, .event = MenuEvent(menu::kAuto)}});
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.transcript, "wait: click\nend\n");
}

TEST(WaitGame, TimedWaitsEndAsTheirKindAllows) {
  struct Case {
    const char* name;
    const char* command;
    const char* input;
    int atLeast, below;
  };
  // The rows come in contrasts: a click 100 ms in ends delay but leaves wait and waittimer at full
  // length, Ctrl shortens delay but not wait, and Enter cuts wait down to about 100 ms. Bounds
  // such as 90 to 120 leave slack around the moment of the input.
  const Case cases[] = {
      {"wait runs out", "wait 300", "", 300, 310},
      {"delay cut short by a click", "delay 1000", "sleep 100\nclick\n", 90, 120},
      {"wait not cut short by a click", "wait 1000", "sleep 100\nclick\n", 1000, 1010},
      {"Ctrl does not shorten wait", "wait 500", "sleep 10\nkeydown Control_L\n", 500, 510},
      {"Ctrl shortens delay", "delay 500", "sleep 50\nkeydown Control_L\n", 40, 70},
      {"Enter ends even wait", "wait 1000", "sleep 100\nkey Return\n", 90, 120},
      {"negative time", "delay -5", "", 0, 10},
      {"waittimer", "waittimer 400", "sleep 50\nclick\n", 400, 410},
  };
  for (const Case& c : cases) {
    GameFolder folder;
    // The command stands alone between resettimer and gettimer, so %1 is its own length.
    folder.WriteText("0.txt",
                     GameWithStart(std::string("resettimer\n") + c.command + "\ngettimer %1"));
    const WaitRun run = RunWithInjections(folder, c.input);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_GE(run.num[1], c.atLeast) << c.name;
    EXPECT_LT(run.num[1], c.below) << c.name;
  }
}

TEST(WaitGame, DelayEndsAtOnceInSkipMode) {
  GameFolder folder;
  // Skip mode is on from the first click wait. Under it delay 1000 must take less than 10 ms,
  // while wait 200 keeps its full time.
  folder.WriteText("0.txt", GameWithStart("click\nresettimer\ndelay 1000\ngettimer %1\n"
                                          "resettimer\nwait 200\ngettimer %2"));
  const WaitRun run = RunWithInjections(folder, "key n\n");
  EXPECT_LT(run.num[1], 10);
  EXPECT_GE(run.num[2], 200);
}

TEST(WaitGame, AResetAskedForDuringATimedWaitEndsItAndRestartsTheGame) {
  GameFolder folder;
  // %300 is global: it survives the reset.
  folder.WriteText("0.txt", GameWithStart("add %300,1\nif %300 == 2 goto *again\nresettimer\n"
                                          "wait 5000\nmov %1,99\n*again\ngettimer %2"));
  // The first pass raises %300 to 1 and enters the long wait, where the reset arrives at 1000 ms.
  // The second pass raises it to 2 and jumps to *again.
  const WaitRun run =
      RunWithInjections(folder, "key Return\n", {{.atMs = 1000, .event = MenuEvent(menu::kReset)}});
  EXPECT_EQ(run.status, 0);
  // 99 here would mean that the script had gone on behind the wait instead of starting over.
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.num[300], 2);
  EXPECT_LT(run.num[2], 600);  // the wait began near 500 ms and ended soon after 1000
  EXPECT_NE(run.transcript.find("mesbox: 重新开始确认: 确定要重新开始吗？"), std::string::npos);
}

TEST(WaitGame, ClosingTheWindowDuringAWaitAsksAndEndsOrGoesOn) {
  struct Case {
    const char* answer;
    const char* tail;
  };
  // Return confirms and the run stops without an "end" record. Escape declines: the same wait goes
  // on, with no second "wait: click" record, until the click ends it and the script reaches its
  // end.
  for (const Case& c : {Case{"key Return\n", "mesbox: 结束确认: 确定要结束吗？\n"},
                        Case{"key Escape\nclick\n", "mesbox: 结束确认: 确定要结束吗？\nend\n"}}) {
    GameFolder folder;
    folder.WriteText("0.txt", GameWithStart("甲乙@\n"));
    const WaitRun run = RunWithInjections(
        folder, c.answer, {{.atWait = 1, .event = WindowEvent{.type = EventType::kClose}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.transcript, std::string("text: 甲乙@\nwait: click\n") + c.tail);
  }
}

TEST(WaitGame, AQuitEndsTheRunInOrderWithoutAQuestion) {
  GameFolder folder;
  // %300 is global: the shut-down writes it.
  folder.WriteText("0.txt", "*define\nglobalon\ngame\n*start\nmov %300,42\n甲乙@\nmov %1,1\n");
  const WaitRun run = RunWithInjections(
      folder, "", {{.atWait = 1, .event = WindowEvent{.type = EventType::kQuit}}});
  EXPECT_EQ(run.status, 0);
  // The run is left from inside the wait, so the mov behind it is not reached.
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.transcript, "text: 甲乙@\nwait: click\n");
  ASSERT_TRUE(std::filesystem::exists(folder.path() / "gloval.sav"));
  // The new script sets nothing, so the 42 read back can come from the saved file alone.
  folder.WriteText("0.txt", "*define\nglobalon\ngame\n*start\nend\n");
  EXPECT_EQ(RunGameIn(folder).num[300], 42);
}

// The frame of a click wait shows the cursor as the window shows it when the wait begins:
// its first cell, whatever cell the wait before ended on.
TEST(WaitGame, TheFrameAtAWaitShowsTheCursorsFirstCell) {
  GameFolder folder;
  // Three 8 × 8 cells, red, green and blue; the top-left pixel is the transparent colour.
  Surface cursor = MakeBlankSurface(24, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      // Were this pixel red too, red would be the transparent colour and the whole first cell
      // would vanish.
      if (x == 0 && y == 0) continue;
      // Bytes lie blue, green, red, and x / 8 is the cell. For x = 5 the offset is 17, the red
      // byte; for x = 10 it is 31, the green byte; for x = 20 it is 60, the blue byte.
      cursor.RowFromTop(y)[x * 3 + 2 - x / 8] = 255;
    }
  folder.WriteBytes("cursor0.bmp", EncodeBmpFile(cursor));
  // The second wait comes after the first has stepped the cursor on (200 ms > 160 ms).
  folder.WriteText("0.txt", GameWithStart("甲@\n乙@"));
  const WaitRun run = RunWithInjections(folder, "sleep 200\nclick\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  ASSERT_EQ(run.pictures.size(), 2u);
  // The text starts at (21, 16) with cells 26 wide; the cursor stands behind the character.
  const std::array<int, 3> red{255, 0, 0};
  // One character cell past the text start and 4 pixels into the 8-pixel cursor, that is (51, 20).
  // The second line stands 28 lower, at (51, 48). Green there would mean that the cursor kept the
  // cell reached in the first wait.
  EXPECT_EQ(run.pictures[0].At(21 + 26 + 4, 16 + 4), red);
  EXPECT_EQ(run.pictures[1].At(21 + 26 + 4, 16 + 28 + 4), red);
}

TEST(WaitGame, AutoclickEndsEveryWaitWhateverTheClicks) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("autoclick 500\nresettimer\nclick\ngettimer %1\n"
                                          "resettimer\n甲@\ngettimer %2"));
  // The clicks come every 20 ms for about 800 ms, so they fall into both waits; neither may end
  // before its 500 ms.
  const WaitRun run = RunWithInjections(folder, Repeat("sleep 20\nclick\n", 40));
  EXPECT_GE(run.num[1], 500);
  EXPECT_LT(run.num[1], 520);
  EXPECT_GE(run.num[2], 500);
}

TEST(WaitGame, ClickposAndLrclickReportTheClick) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("clickpos %1,%2\nlrclick\ngetret %3\nlrclick\n"
                                          "getret %4\ngetmousepos %5,%6\nclickclear\n"
                                          "clickpos %7,%8"));
  // The first click goes to clickpos at (40, 50). The right click gives the first lrclick 0 and
  // the left click at (7, 9) gives the second 1. The last click, at (1, 2), comes after
  // clickclear.
  const WaitRun run =
      RunWithInjections(folder, "move 40 50\nclick\nrclick\nmove 7 9\nclick\nmove 1 2\nclick\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.num[1], 40);
  EXPECT_EQ(run.num[2], 50);
  EXPECT_EQ(run.num[3], 0);
  EXPECT_EQ(run.num[4], 1);
  EXPECT_EQ(run.num[5], 7);
  EXPECT_EQ(run.num[6], 9);
  EXPECT_EQ(run.num[7], 1);
  EXPECT_EQ(run.num[8], 2);
}

TEST(WaitGame, SpwaitWaitsForTheSpritesCycleAndHoldsIt) {
  GameFolder folder;
  folder.WriteBytes("cells.bmp", EncodeBmpFile(MakeBlankSurface(30, 10)));
  struct Case {
    const char* mode;
    int atLeast, below;
  };
  // Three cells of 100 ms: away from cell 0, on to the last (or back to 0), then held.
  for (const Case& c : {Case{"0", 300, 330}, Case{"1", 300, 330}, Case{"2", 500, 530}}) {
    // 300 ms is three cell times; 500 ms is five, as in 0, 1, 2, 1, 0. The script loads neither
    // sprite 6 nor sprite 2000, and waiting for them must not turn the status into an error.
    folder.WriteText("0.txt", GameWithStart(std::string("lsp 5,\":c/3,100,") + c.mode +
                                            ";cells.bmp\",0,0\nresettimer\nspwait 5\n"
                                            "gettimer %1\nspwait 6\nspwait 2000"));
    const WaitRun run = RunWithInjections(folder, "");
    EXPECT_EQ(run.status, 0) << c.mode << run.transcript;
    EXPECT_GE(run.num[1], c.atLeast) << c.mode;
    EXPECT_LT(run.num[1], c.below) << c.mode;
  }
}

TEST(WaitGame, WrongVariableKindsStopWithTheCommandsMessage) {
  struct Case {
    const char* command;
    const char* record;
  };
  for (const Case& c :
       {Case{"clickpos $1,%2", "error: 语法错误: clickpos的第一自变量为数字变量。"},
        Case{"clickpos %1,$2", "error: 语法错误: clickpos的第二自变量为数字变量。"},
        Case{"getmousepos $1,%2", "error: 语法错误: getmousepos的第一自变量为数字变量。"},
        Case{"getmousepos %1,$2", "error: 语法错误: getmousepos的第二自变量为数字变量。"},
        Case{"gettimer $1", "error: 语法错误: gettimer的自变量为数字变量。"},
        Case{"isskip $1", "error: 语法错误: isskip的自变量为数字变量。"}}) {
    // The clicks let a command that waits before it checks its variables still get as far as the
    // error.
    const GameResult result = RunScript(GameWithStart(c.command), "click\nclick\n");
    EXPECT_EQ(result.status, 1) << c.command;
    EXPECT_NE(result.transcript.find(c.record), std::string::npos) << c.command << "\n"
                                                                   << result.transcript;
  }
}

// Clicks, keys and wheel turns in any order at any moment: every run ends by itself.
TEST(WaitGame, InputInAnyOrderNeverHangs) {
  const char* kLines[] = {"click",
                          "rclick",
                          "wheel 1",
                          "wheel -1",
                          "key Up",
                          "key Down",
                          "key Page_Up",
                          "key Page_Down",
                          "key Escape",
                          "key Return",
                          "key space",
                          "key n",
                          "sleep 7",
                          "sleep 300",
                          "move 630 10",
                          "move 630 300",
                          "keydown Control_L",
                          "keyup Control_L",
                          "keydown Escape",
                          "keyup Escape"};
  GameFolder folder;
  // The script mixes page, click and timed waits, pauses inside text and the look-back commands,
  // so that random input meets each of them.
  folder.WriteText("0.txt", "*define\nmaxkaisoupage 3\ngame\n*start\nrlookback\n" + Pages(1, 4) +
                                "甲@乙!d300丙!w200\\\ndelay 200\nclick\nwait 100\nlrclick\n" +
                                Pages(5, 30) + "end\n");
  // The seed is fixed and mt19937's sequence is set by the standard, so a failing round comes back
  // on the next run.
  std::mt19937 random(12345);
  for (int round = 0; round < 40; ++round) {
    std::string input;
    // Between 10 and 69 lines. Even 69 sleeps of 300 ms make about 21 s, far below the 300 s limit
    // given to the run.
    const int count = 10 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i)
      input += std::string(kLines[random() % std::size(kLines)]) + "\n";
    const WaitRun run = RunWithInjections(folder, input, {}, 300000);
    EXPECT_EQ(run.status, 0) << "round " << round << "\n" << input << "\n" << run.transcript;
  }
}

}  // namespace
}  // namespace korv::test
