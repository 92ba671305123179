// The files kept between runs: global variables, read flags, logs and the environment, written
// at the end of one run and read by the next in the same folder.
#include "persist/global_data.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "persist/environment.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

bool Exists(const GameFolder& folder, const char* name) {
  return std::filesystem::exists(folder.path() / name);
}

// The script runs differently each time: at first %200 is 0, so the if line sets the values and
// ends there. In the second run %200 comes back as 8, the condition fails, and the copies into %1
// to %3 and $1 to $2 show what was loaded. %199 lies one below the border set by ;value200.
TEST(GlobalVariables, SurviveARestartFromTheBorderOn) {
  GameFolder folder;
  folder.WriteText(
      "0.txt",
      ";value200\n*define\nglobalon\ngame\n*start\n"
      "if %200 == 0 mov %199,7:mov %200,8:mov %4095,-5:mov $200,\"存档\":mov $4095,\"z\":end\n"
      "mov %1,%200:mov %2,%199:mov %3,%4095:mov $1,$200:mov $2,$4095\nend\n");
  const GameResult first = RunGameIn(folder);
  ASSERT_EQ(first.status, 0);
  ASSERT_TRUE(Exists(folder, "gloval.sav"));
  const GameResult second = RunGameIn(folder);
  EXPECT_EQ(second.num[1], 8);
  EXPECT_EQ(second.num[2], 0) << "below the border nothing is kept";
  EXPECT_EQ(second.num[3], -5);
  EXPECT_EQ(second.str[1], "存档");
  EXPECT_EQ(second.str[2], "z");
}

TEST(GlobalVariables, AShortFileLeavesTheRestEmptyAndNoGlobalonWritesNothing) {
  GameFolder folder;
  // %10 = 3, $10 = "ab", then the file ends inside %11.
  folder.WriteBytes("gloval.sav", std::string("\x03\0\0\0ab\0\x09\0", 9));
  // There is no globalon here, yet the values are expected back: the command governs the writing
  // of the file, not the reading.
  folder.WriteText("0.txt",
                   ";value10\n*define\ngame\n*start\nmov %1,%10:mov $1,$10:mov %2,%11\nend\n");
  const GameResult run = RunGameIn(folder);
  EXPECT_EQ(run.num[1], 3);
  EXPECT_EQ(run.str[1], "ab");
  // The first variable takes 7 bytes: 4 for the number, then "ab" and its zero byte. That leaves
  // 09 00 for %11, and half a number counts as none, so the result is 0 and not 9.
  EXPECT_EQ(run.num[2], 0);
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "gloval.sav"), 9u) << "not rewritten";
}

TEST(ReadFlags, KeptOnlyWithKidokuskipAndCarriedToTheNextRun) {
  GameFolder without;
  without.WriteText("0.txt", "*define\ngame\n*start\nmov %1,1\nend\n");
  RunGameIn(without);
  EXPECT_FALSE(Exists(without, "kidoku.dat"));
  EXPECT_TRUE(Exists(without, "envdata"));

  GameFolder with;
  const std::string script = "*define\nkidokuskip\ngame\n*start\nmov %1,1\nmov %2,2\nend\n";
  with.WriteText("0.txt", script);
  RunGameIn(with);
  ASSERT_TRUE(Exists(with, "kidoku.dat"));
  const auto read = [&with] {
    std::ifstream in(with.path() / "kidoku.dat", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string first = read();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find_first_not_of('\0'), std::string::npos) << "statements were marked read";
  // A second run reads the flags back and only adds to them.
  with.WriteText("0.txt", "*define\nkidokuskip\ngame\n*start\nend\nmov %1,1\nmov %2,2\nend\n");
  // This script stops before its mov lines, so the run executes fewer statements than the first
  // one did.
  RunGameIn(with);
  const std::string second = read();
  // The loop below indexes both strings by the length of the first, so a shorter second file has
  // to stop the test here.
  ASSERT_EQ(second.size(), first.size());
  // Old AND new must equal old, which means no bit was lost. With 0x05 before, 0x0D passes because
  // it only adds a bit, while 0x04 gives 0x04 and fails.
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(second[i]) & static_cast<unsigned char>(first[i]),
              static_cast<unsigned char>(first[i]))
        << i;
}

TEST(Logs, RoundTripWithScrambledNamesAndAnEmptyLog) {
  NameLog log;
  // Even an empty log has its count line, so a file with no names differs from an empty file.
  EXPECT_EQ(SerialiseLog(log), "0\n");
  LogAdd(log, "bg/Sky.bmp");
  LogAdd(log, "天空.JPG");
  const std::string bytes = SerialiseLog(log);
  EXPECT_EQ(bytes.substr(0, 2), "2\n");
  // Names are folded to upper case when added, so the readable form to look for is SKY and not
  // Sky.
  EXPECT_EQ(bytes.find("SKY"), std::string::npos) << "names are scrambled";
  NameLog back;
  ParseLog(back, bytes);
  ASSERT_EQ(back.names.size(), 2u);
  EXPECT_EQ(back.names[0], "BG\\SKY.BMP");
  EXPECT_EQ(back.names[1], NormaliseLogName("天空.JPG"));
}

// The cases break the count (no names behind it, too large for 32 bits, negative) or the quotes.
// None holds more than one closed pair of quotes, so two names in the log would mean the parser
// made one up.
TEST(Logs, BadFilesNeverCrash) {
  const std::string cases[] = {"",       "5\n", "99999999999\n\"", "3\nx\"ab\"", "2\n\"abc",
                               "\"\"\"", "-1\n"};
  for (const std::string& bytes : cases) {
    NameLog log;
    ParseLog(log, bytes);
    EXPECT_LE(log.names.size(), 1u) << bytes;
  }
}

TEST(Logs, FchkSeesAPictureShownInAnEarlierRun) {
  GameFolder folder;
  folder.WriteBytes("sky.bmp", std::string());  // unreadable: the name is still logged
  // Both checks stand before the bg and the goto that they ask about, so they can only succeed
  // through logs left by an earlier run. The name is asked for in another case than it is shown
  // in, which works because logged names are folded.
  folder.WriteText("0.txt",
                   "*define\nfilelog\nlabellog\nnoloaderror\ngame\n*start\n"
                   "if fchk \"SKY.BMP\" mov %1,1\nif lchk *seen mov %2,1\n"
                   "bg \"sky.bmp\",1\ngoto *seen\n*seen\nend\n");
  RunGameIn(folder);
  EXPECT_TRUE(Exists(folder, "Korvflog.dat"));
  EXPECT_TRUE(Exists(folder, "Korvllog.dat"));
  const GameResult second = RunGameIn(folder);
  EXPECT_EQ(second.num[1], 1);
  EXPECT_EQ(second.num[2], 1);
}

TEST(Environment, RoundTripAndShortRecords) {
  EnvironmentRecord record;
  record.fullScreen = 1;
  record.textSpeedChoice = 2;
  record.fontName = "宋体";
  record.voiceAttenuation = 40;
  record.saveFolder = "save";
  record.autoModeTime = 99999;
  const std::string bytes = SerialiseEnvironment(record);
  const EnvironmentRecord back = ParseEnvironment(bytes);
  EXPECT_EQ(back.fullScreen, 1);
  EXPECT_EQ(back.textSpeedChoice, 2);
  EXPECT_EQ(back.fontName, "宋体");
  EXPECT_EQ(back.voiceAttenuation, 40);
  EXPECT_EQ(back.saveFolder, "save");
  EXPECT_EQ(back.autoModeTime, 99999);
  // Tries each shorter prefix, from nothing to one byte missing. The view has no terminator at the
  // cut, so the parser must go by its length. For the last four cuts the value of autoModeTime is
  // left open and only the parsing itself is exercised.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const EnvironmentRecord shorter = ParseEnvironment(std::string_view(bytes).substr(0, cut));
    if (cut < bytes.size() - 4) {
      EXPECT_EQ(shorter.autoModeTime, 0) << cut;
    }
  }
}

TEST(Environment, TheSaveFolderOfEnvdataHoldsTheGlobals) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "save");
  EnvironmentRecord record;
  record.saveFolder = "save";
  folder.WriteBytes("envdata", SerialiseEnvironment(record));
  // 2A 00 00 00 is 42, low byte first, and the fifth byte is an empty string. With the border at
  // 4095 this first pair belongs to %4095. The script has no savedir, so only envdata can lead the
  // run to this file.
  folder.WriteBytes("save/gloval.sav", std::string("\x2a\0\0\0\0", 5));
  folder.WriteText("0.txt", ";value4095\n*define\nglobalon\ngame\n*start\nmov %1,%4095\nend\n");
  const GameResult run = RunGameIn(folder);
  EXPECT_EQ(run.num[1], 42);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// A missing envdata reads as an empty string, which parses to an autoModeTime of 0, so it cannot
// be mistaken for the 99999 or 700 expected below.
EnvironmentRecord StoredEnvironment(const GameFolder& folder) {
  std::ifstream in(folder.path() / "envdata", std::ios::binary);
  return ParseEnvironment(std::string((std::istreambuf_iterator<char>(in)), {}));
}

TEST(Environment, TheAutomaticWaitOfZeroIsStoredAs99999AndWinsOverTheScript) {
  GameFolder folder;
  folder.WriteText("0.txt", "*define\nautomode_time 0\ngame\n*start\nend\n");
  RunGameIn(folder);
  EXPECT_EQ(StoredEnvironment(folder).autoModeTime, 99999);
  EXPECT_EQ(StoredEnvironment(folder).textSpeedChoice, 1);
  folder.WriteText("0.txt", "*define\nautomode_time 700\ngame\n*start\nend\n");
  RunGameIn(folder);
  EXPECT_EQ(StoredEnvironment(folder).autoModeTime, 99999) << "the player's setting was read back";
  // The script still says 700. Its value reaches the stored record only once there is no envdata
  // to override it.
  std::filesystem::remove(folder.path() / "envdata");
  RunGameIn(folder);
  EXPECT_EQ(StoredEnvironment(folder).autoModeTime, 700);
}

TEST(Environment, TheTextSpeedChoiceGoesThroughTheMenuCommand) {
  GameFolder folder;
  EnvironmentRecord record;
  // Both values differ from the 1 that a run without envdata stores, so a run that ignored the
  // file would write 1 over them and be noticed.
  record.textSpeedChoice = 2;
  record.wavesOn = 0;
  folder.WriteBytes("envdata", SerialiseEnvironment(record));
  folder.WriteText("0.txt", "*define\ngame\n*start\nend\n");
  RunGameIn(folder);
  EXPECT_EQ(StoredEnvironment(folder).textSpeedChoice, 2);
  EXPECT_EQ(StoredEnvironment(folder).wavesOn, 0);
}

}  // namespace
}  // namespace korv::test
