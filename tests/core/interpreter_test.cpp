// The interpreter loop: statements, text-line assembly, hooks, traps, resets.
#include "core/interpreter.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "script/labels.h"
#include "script/script_loader.h"
#include "support/game_run.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

std::string Game(const std::string& define, const std::string& body) {
  return "*define\n" + define + "game\n*start\n" + body + "\nend\n";
}

std::string TextRecords(const std::string& transcript) {
  std::string texts;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("text: ", 0) == 0) texts += line.substr(6) + "|";
  return texts;
}

TEST(Interpreter, FullWidthNumbers) {
  const std::pair<std::int32_t, const char*> cases[] = {{0, "０"},
                                                        {7, "７"},
                                                        {-25, "－２５"},
                                                        {1000, "１０００"},
                                                        {INT32_MIN, "－２１４７４８３６４８"}};
  for (const auto& [value, expected] : cases) {
    std::string out;
    AppendFullWidthNumber(out, value);
    EXPECT_EQ(Cp936ToUtf8(out), expected) << value;
  }
}

TEST(Interpreter, TextLineAssembly) {
  const GameResult result = RunScript(Game("",
                                           "mov %1,-25\nmov $2,\"ab\"\n"
                                           "「x$2 y%1@\n"
                                           "「$2 and more\n"
                                           "「{$2,ab}!s%1 %1:~;\n"
                                           "  「leading blanks\n"
                                           "1 starts with a digit"),
                                      "click\n");
  EXPECT_EQ(TextRecords(result.transcript),
            "「xaby－２５@|「aband more|「{$2,ab}!s%1 －２５:~;|「leading blanks|"
            "1 starts with a digit|");
}

TEST(Interpreter, SeparatorsLabelsAndCase) {
  const GameResult result = RunScript(Game("",
                                           "GoTo *a\n*a\nmov %1,1:*b:mov %2,2~mov %3,3\n"
                                           "if lchk *b mov %4,1"));
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1] + result.num[2] + result.num[3], 6);
  EXPECT_EQ(result.num[4], 1);  // the label after ":" ran as a label statement and was logged
}

TEST(Interpreter, PretextHookRunsOncePerLineStart) {
  const GameResult result = RunScript(Game("",
                                           "pretextgosub *p\n「one\n「two: mov %2,1\n"
                                           "mov %3,1:「three\nend\n*p\nadd %1,1\nreturn"));
  EXPECT_EQ(TextRecords(result.transcript), "「one|「two: mov ０,1|「three|");
  EXPECT_EQ(result.num[1], 2);  // not for the text after ":"
  EXPECT_EQ(result.num[2], 0);
}

TEST(Interpreter, TextgosubCutsLinesAtWaits) {
  const GameResult result = RunScript(Game("", "textgosub *t\n「abc@「def\\\nend\n*t\nreturn"));
  EXPECT_EQ(TextRecords(result.transcript), "「abc@|「def\\|");
}

TEST(Interpreter, LinepageMarkers) {
  EXPECT_EQ(TextRecords(RunScript(Game("linepage\n", "「a")).transcript), "「a\\|");
  EXPECT_EQ(TextRecords(RunScript(Game("linepage2 2\n", "「a")).transcript), "「a@|");
  EXPECT_EQ(TextRecords(RunScript(Game("linepage2 16\n", "「a")).transcript), "「a\\|");
}

TEST(Interpreter, UserCommandsReplaceBuiltinsButUnderscoreReachesThem) {
  const GameResult result =
      RunScript(Game("defsub mov\n", "mov\n_mov %2,5\nend\n*mov\n_mov %1,1\nreturn"));
  EXPECT_EQ(result.num[1], 1);
  EXPECT_EQ(result.num[2], 5);
}

TEST(Interpreter, UserCommandWithoutGetparamLeavesItsArguments) {
  const GameResult result = RunScript(Game("defsub f\n", "f「rest of the line\nend\n*f\nreturn"));
  EXPECT_EQ(TextRecords(result.transcript), "「rest of the line|");
}

TEST(Interpreter, ForSkipsToTheFirstNext) {
  const GameResult result =
      RunScript(Game("", "for %1 = 5 to 1\nfor %2 = 1 to 3\nadd %3,1\nnext\nadd %4,1\nnext"));
  // The outer body is skipped to behind the inner `next`; the outer `next` then finds no
  // loop frame.
  EXPECT_EQ(result.num[3], 0);
  EXPECT_EQ(result.num[4], 1);
  EXPECT_NE(result.transcript.find("next文和for文没有正确对应。"), std::string::npos);
}

TEST(Interpreter, ResetClearsLocalsAndKeepsGlobals) {
  const GameResult result = RunScript(Game("", "add %250,1\nadd %1,1\nif %250 < 3 reset"));
  EXPECT_EQ(result.num[250], 3);
  EXPECT_EQ(result.num[1], 1);
}

TEST(Interpreter, DefineresetRunsTheDefinitionBlockAgain) {
  // Globals are read from disk again at each pass, so the game repeats until time runs out.
  const GameResult result = RunScript(
      "*define\nadd %300,1\ngame\n*start\n「pass%300\ndefinereset\n「never\nend\n", "", 2000);
  EXPECT_EQ(result.status, 3);
  const std::string texts = TextRecords(result.transcript);
  EXPECT_EQ(texts.rfind("「pass１|「pass１|「pass１|", 0), 0u) << texts;
  EXPECT_EQ(texts.find("never"), std::string::npos);
}

TEST(Interpreter, TimerTrapFiresInABusyLoop) {
  const GameResult result =
      RunScript(Game("", "timertrap *t,100\n*loop\nadd %1,1\ngoto *loop\n*t\nmov %2,1"));
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[2], 1);
  EXPECT_GT(result.num[1], 1000);
}

TEST(Interpreter, TimerTrapStopAndResume) {
  const GameResult result =
      RunScript(Game("",
                     "timertrap *t,10\ntimertrap stop\nfor %1 = 1 to 200000\nnext\nmov %2,1\n"
                     "timertrap resume\nmov %3,1\nend\n*t\nmov %4,1"));
  EXPECT_EQ(result.num[2], 1);
  EXPECT_EQ(result.num[3], 0);  // resume jumped
  EXPECT_EQ(result.num[4], 1);
}

TEST(Interpreter, TimerTrapOffKeepsClickTrapsUnchecked) {
  const GameResult result =
      RunScript(Game("",
                     "trap *c\ntimertrap *t,1000\ntimertrap off\n*loop\nadd %1,1\n"
                     "if %1 < 200000 goto *loop\nend\n*c\nmov %2,1\nend\n*t\nmov %3,1"),
                "sleep 10\nclick\n");
  EXPECT_EQ(result.num[2], 0);
  EXPECT_EQ(result.num[3], 0);
}

TEST(Interpreter, ClickTrapJumpsOnAClick) {
  const GameResult result = RunScript(
      Game("", "trap *c\n*loop\nadd %1,1\ngoto *loop\n*c\nmov %2,1"), "sleep 50\nclick\n");
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[2], 1);
}

TEST(Interpreter, ClickTrapStopThenResume) {
  const std::string body =
      "trap *c\ntrap stop\nfor %1 = 1 to 400000\nnext\nmov %2,1\ntrap resume\nmov %3,1\n"
      "end\n*c\nmov %4,1";
  const GameResult clicked = RunScript(Game("", body), "sleep 10\nclick\n");
  EXPECT_EQ(clicked.num[2], 1);
  EXPECT_EQ(clicked.num[3], 0);
  EXPECT_EQ(clicked.num[4], 1);
  const GameResult quiet = RunScript(Game("", body));
  EXPECT_EQ(quiet.num[3], 1);
  EXPECT_EQ(quiet.num[4], 0);
}

TEST(Interpreter, LrTrapValueTakesTheNextClick) {
  const GameResult result =
      RunScript(Game("", "lr_trap_value %5\n*loop\nif %5 == 0 goto *loop"), "sleep 10\nrclick\n");
  EXPECT_EQ(result.num[5], -1);
}

std::string SilentWav() {
  const std::string data(200, '\0');
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
         u32(44100) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

TEST(Interpreter, VoiceShorthands) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "voice");
  folder.WriteBytes("voice/01.wav", SilentWav());
  folder.WriteBytes("voice/ab.wav", SilentWav());
  folder.WriteText("0.txt", Game("", "v01\ndvab\nV01"));
  const GameResult result = RunGameIn(folder);
  EXPECT_NE(result.transcript.find("sound: wave voice\\01.wav once\nsound: 0 voice\\ab.wav once\n"),
            std::string::npos)
      << result.transcript;
  EXPECT_EQ(result.status, 0);
  // mv plays voice\NAME.mp3; a missing one is skipped under noloaderror.
  EXPECT_EQ(RunScript(Game("noloaderror\n", "mvtheme")).status, 0);
  EXPECT_NE(RunScript(Game("", "mvtheme")).transcript.find("无法开启档案voice\\theme.mp3。"),
            std::string::npos);
}

// Statements met again reuse what was found the first time; that must never change a result.
TEST(Interpreter, RepeatedStatementsSeeNewValues) {
  const GameResult result = RunScript(Game("",
                                           "mov %2,3\n*again\nmov %3,%3 + 12 / %2 - -1\n"
                                           "add %2,-1\nif %2 >= 0 goto *again"));
  EXPECT_EQ(result.num[3], (12 / 3 - 1) + (12 / 2 - 1) + (12 / 1 - 1));  // 10 - -1 is 10 - 0 - 1
  EXPECT_NE(result.transcript.find("error: 错误: 算式中有除以零的运算。\nat: 0.txt line:6"),
            std::string::npos)
      << result.transcript;
}

TEST(Interpreter, DefsubAfterTheFirstPassReplacesTheBuiltin) {
  const GameResult result =
      RunScript(Game("",
                     "*again\nlabelexist %1,*again\nadd %2,1\n"
                     "if %2 == 1 defsub labelexist\nif %2 < 3 goto *again\nend\n"
                     "*labelexist\n_add %5,1\nreturn"));
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[5], 2);  // the second and third pass ran the user command
}

// The compiled forms of goto, gosub and if: every pass through the same statements gives
// what reading them again would, as the variables, the label log and the commands change.
TEST(Interpreter, CompiledStatementsFollowWhatChanges) {
  struct Case {
    const char* name;
    const char* body;
    int variable;
    std::int32_t expected;
  };
  const Case kCases[] = {
      // Conditions joined by && fail at each place in turn, and read new values each pass.
      {"conditions",
       "*again\nadd %2,1\nif %2 > 1 && 12 / %2 >= 3 & %2 != 3 add %3,%2\n"
       "if %2 < 6 goto *again",
       3, 2 + 4},
      // A kept expression that would divide by zero on a later pass reports it.
      {"fault", "mov %2,2\n*again\nadd %2,-1\nif 6 / %2 == 6 add %3,1\ngoto *again", 3, 1},
      // gosub returns behind its label, also after the blanks there.
      {"gosub",
       "*again\ngosub *sub   \nadd %2,1\nif %2 < 3 goto *again\nend\n*sub\nadd %3,1\nreturn", 3, 3},
      // A label reached by a compiled goto is in the label log at once.
      {"label log",
       "*again\nif lchk *seen add %3,1\nadd %2,1\ngoto *seen\n*seen\nif %2 < 3 goto *again", 3, 2},
      // defsub after the first pass: the compiled goto and gosub give way to the user command.
      {"defsub goto",
       "~goto *next\n*next\nadd %2,1\nnotif %2 != 1 defsub goto\n"
       "notif %2 >= 3 jumpb\nend\n*goto\n_add %5,1\nreturn",
       5, 2},
      {"defsub gosub",
       "~gosub *sub\nadd %2,1\nnotif %2 != 1 defsub gosub\nnotif %2 >= 3 jumpb\nend\n"
       "*sub\nreturn\n*gosub\n_add %5,1\nreturn",
       5, 2},
      // An alias defined after statements ran: what reads it afterwards sees it.
      {"alias later",
       "*again\nadd %2,1\nif %2 == 2 numalias five,5\nif %2 >= 3 mov %3,five + %2\n"
       "if %2 < 4 goto *again",
       3, 9},
  };
  for (const Case& c : kCases) {
    const GameResult result = RunScript(Game("", c.body));
    EXPECT_EQ(result.num[c.variable], c.expected) << c.name << "\n" << result.transcript;
    if (std::string(c.name) == "fault") {
      EXPECT_NE(result.transcript.find("error: 错误: 算式中有除以零的运算。"), std::string::npos)
          << result.transcript;
    } else {
      EXPECT_EQ(result.status, 0) << c.name << "\n" << result.transcript;
    }
  }
}

// A script loaded anew puts other statements at the offsets that were compiled: each is
// read again.
TEST(Interpreter, ANewScriptIsReadAnew) {
  test::ScriptFixture fixture;
  Engine& engine = fixture.engine();
  const auto load = [&](const std::string& text) {
    std::ofstream(fixture.nullPlatform().gameFolder() / "0.txt", std::ios::binary) << text;
    LoadScript(engine);
    BuildLabelTable(engine);
  };
  const auto runTwice = [&] {  // the second run takes the compiled form
    std::int32_t at[2];
    for (std::int32_t& cursor : at) {
      engine.script.cursor = 0;
      DispatchAtCursor(engine);
      cursor = engine.script.cursor;
    }
    EXPECT_EQ(at[0], at[1]);
    return at[1];
  };
  load("goto *b\n*a\n*b\n");
  EXPECT_EQ(runTwice(), engine.script.labels.offsets.at("b"));
  load("goto *a\n*b\n*a\n");
  EXPECT_EQ(runTwice(), engine.script.labels.offsets.at("a"));
  load("if %1 == 0 goto *a\n*a\n");
  EXPECT_EQ(runTwice(), 11);  // the condition holds: the cursor is at the goto
  load("if %1 == 1 goto *a\n*a\n");
  EXPECT_EQ(runTwice(), 19);  // it does not: behind the line
}

// Cached commands run in a row while the loop's top has nothing to do; with a click trap
// armed the top looks at every pass. Both count the same statements, so the busy loop uses
// the same virtual time and leaves the same state.
TEST(Interpreter, KeptCommandRunsCountAsThePassesTheyReplace) {
  for (const char* loop :
       {"for %1 = 1 to 30000\nif %1 == -1 goto *c\n\n  \n: mov %2,%1\nnext",
        "for %1 = 1 to 20000\ngosub *s\n\nnext\ngoto *after\n*s\ninc %5:return\n*after",
        "*again\nadd %1,1:if %1 < 40000 goto *again\n~\njumpf\nmov %9,1\n~"}) {
    const std::string body =
        std::string("resettimer\n") + loop + "\ngettimer %3\nend\n*c\nmov %4,1";
    const GameResult quiet = RunScript(Game("", body));
    const GameResult watched = RunScript(Game("", "trap *c\n" + body));
    ASSERT_EQ(quiet.status, 0) << quiet.transcript;
    ASSERT_EQ(watched.status, 0) << watched.transcript;
    EXPECT_GT(quiet.num[3], 0) << loop;
    EXPECT_EQ(quiet.num[3], watched.num[3]) << loop;
    for (int n : {1, 2, 4, 5, 9}) EXPECT_EQ(quiet.num[n], watched.num[n]) << loop << " %" << n;
  }
}

TEST(Interpreter, RunawayLoopEndsInTimeout) {
  const GameResult result = RunScript(Game("", "*loop\ngoto *loop"), "", 100);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.transcript.find("timeout\n"), std::string::npos);
}

}  // namespace
}  // namespace korv::test
