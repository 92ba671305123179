// The kept files under damage and odd places: each is read and written in one place, a file
// that cannot be read is never written over, and a cut-short one is kept aside.
#include "persist/kept_files.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "persist/environment.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

using korv::test::ReadFile;

// Counts its runs in %200, kept in gloval.sav.
std::string Counter(const std::string& definitions = "") {
  // The border makes %200 the first kept variable, so after a run it holds the loaded value plus
  // one. The extra definitions go inside the define block, and each must bring its own line end.
  return ";value200\n*define\n" + definitions + "globalon\ngame\n*start\nadd %200,1\nend\n";
}

// Returns %200 as the last run left it; times must be at least 1 for that to mean anything. The
// transcript is also the last run's alone, so a warning from an earlier run does not show in it.
int Runs(const GameFolder& folder, int times, std::string* transcript = nullptr) {
  GameResult run;
  for (int i = 0; i < times; ++i) run = RunGameIn(folder);
  if (transcript) *transcript = run.transcript;
  return run.num[200];
}

bool Warned(const std::string& transcript) {
  return transcript.find("warning: ") != std::string::npos;
}

TEST(KeptFiles, ASaveFolderOutsideTheGameIsRefusedForReadingAndWriting) {
  GameFolder folder;
  folder.WriteText("0.txt", Counter("savedir \"..\\saves\"\n"));
  std::string transcript;
  EXPECT_EQ(Runs(folder, 1, &transcript), 1);
  EXPECT_TRUE(Warned(transcript)) << transcript;
  // Two more runs continue from 1 to 3, so the refused folder was replaced by the same place for
  // reading and for writing. Had only one side fallen back, the count would start again at 1.
  EXPECT_EQ(Runs(folder, 2, &transcript), 3) << transcript;
  EXPECT_TRUE(fs::exists(folder.path() / "gloval.sav"));
  std::ifstream in(folder.path() / "envdata", std::ios::binary);
  EXPECT_EQ(ParseEnvironment(std::string((std::istreambuf_iterator<char>(in)), {})).saveFolder, "")
      << "a refused folder is not handed on";
}

TEST(KeptFiles, ARefusedOrDamagedEnvdataFolderIsIgnoredAndNotWrittenBack) {
  // The fixed seed gives the same noise on every run of the test, so a failure can be repeated.
  std::mt19937 random(25);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  EnvironmentRecord climbing, absolute;
  climbing.saveFolder = "..\\..\\..\\tmp";
  absolute.saveFolder = "/tmp";
  for (const std::string& envdata :
       {SerialiseEnvironment(climbing), SerialiseEnvironment(absolute), noise}) {
    GameFolder folder;
    folder.WriteBytes("envdata", envdata);
    folder.WriteText("0.txt", Counter());
    std::string transcript;
    EXPECT_EQ(Runs(folder, 3, &transcript), 3) << transcript;
    const EnvironmentRecord stored = ParseEnvironment(ReadFile(folder.path() / "envdata"));
    EXPECT_EQ(stored.saveFolder, "");
    // These are the values of a run that starts with no envdata, so nothing of the noise was taken
    // over.
    EXPECT_EQ(stored.textSpeedChoice, 1);
    EXPECT_EQ(stored.wavesOn, 1);
  }
}

TEST(KeptFiles, ASaveFolderInsideIsMadeAndUsedBothWays) {
  GameFolder folder;
  // After the C++ escapes the script reads savedir "save\\", with two backslashes at the end. They
  // must not change the folder's name, and the run has to create the folder itself.
  folder.WriteText("0.txt", Counter("savedir \"save\\\\\"\n"));
  std::string transcript;
  EXPECT_EQ(Runs(folder, 2, &transcript), 2) << transcript;
  EXPECT_FALSE(Warned(transcript)) << transcript;
  EXPECT_TRUE(fs::exists(folder.path() / "save" / "gloval.sav"));
  EXPECT_FALSE(fs::exists(folder.path() / "gloval.sav"));
}

TEST(KeptFiles, AStartRemovesTheTemporariesOfDeadRunsInBothFolders) {
  // Gets a process number that belongs to no running process. The wait is needed because an ended
  // child keeps its number until it is reaped, and would still look alive. The child leaves by
  // _exit so that it runs none of the test program's exit handlers.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead);
  GameFolder folder;
  fs::create_directories(folder.path() / "save");
  // This record is how the run learns that save is a second folder to clear, since the script
  // names none.
  EnvironmentRecord record;
  record.saveFolder = "save";
  folder.WriteBytes("envdata", SerialiseEnvironment(record));
  // A temporary is named by a dot, the kept file's name, the number of the process that wrote it
  // and a six-character ending.
  const std::string stale[] = {".envdata." + gone + ".a1B2c3",
                               "save/.gloval.sav." + gone + ".a1B2c3",
                               "save/.Korvflog.dat." + gone + ".a1B2c3"};
  for (const std::string& name : stale) folder.WriteBytes(name, "left by a kill");
  // This has the same shape and the same dead process, but .notours is not the name of a kept
  // file, so it must stay.
  folder.WriteBytes("save/.notours." + gone + ".a1B2c3", "kept");
  folder.WriteText("0.txt", "*define\ngame\n*start\nend\n");
  RunGameIn(folder);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  EXPECT_TRUE(fs::exists(folder.path() / ("save/.notours." + gone + ".a1B2c3")));
}

// Files that are there and cannot be read or parsed: defaults, a warning, and the file as it
// was after the run.
TEST(KeptFiles, AnUnreadableOrUnparsableFileIsNeverWrittenOver) {
  // One kind of bad entry: make plants it at the path of file, where nothing exists yet, and
  // definitions adds what the script needs for that file to be read at all.
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> make;
    std::string definitions;
  };
  // Opening a pipe that has no writer normally blocks, so a careless reader would hang on the Fifo
  // case. LinkLoop is a link to its own name, which can never be resolved.
  const Case cases[] = {
      {"Folder", "gloval.sav", [](const fs::path& p) { fs::create_directories(p / "inner"); }, ""},
      {"Fifo", "gloval.sav", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, ""},
      {"LinkLoop", "gloval.sav", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       ""},
      {"Unparsable log", "Korvllog.dat",
       [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "garbage\"x\""; },
       "labellog\n"},
      {"Unreadable", "gloval.sav",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << std::string("\x07\0\0\0\0", 5);
         ::chmod(p.c_str(), 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "Unreadable" && ::geteuid() == 0) continue;  // root reads it
    GameFolder folder;
    const fs::path file = folder.path() / c.file;
    c.make(file);
    // Uses lstat to look at the entry itself; stat would follow the link and fail on the loop.
    struct stat before {};
    ::lstat(file.c_str(), &before);
    // With an error code the check answers false for the link loop, where the other overload would
    // throw.
    std::error_code ec;
    const std::string bytes = fs::is_regular_file(file, ec) ? ReadFile(file) : "";
    folder.WriteText("0.txt", Counter(c.definitions));
    const GameResult run = RunGameIn(folder);
    EXPECT_EQ(run.status, 0) << c.name << run.transcript;
    // The count starts from 0 in every case. In the Unreadable case a 7 in the file would have led
    // to 8 had it been read.
    EXPECT_EQ(run.num[200], 1) << c.name;
    EXPECT_TRUE(Warned(run.transcript)) << c.name << run.transcript;
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0) << c.name;
    // Replacing a file by renaming a new one over it gives the name another inode, so an equal
    // number shows that no rename took place.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": written over";
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    if (S_ISREG(after.st_mode) && ::geteuid() == 0) EXPECT_EQ(ReadFile(file), bytes) << c.name;
  }
}

TEST(KeptFiles, ACutShortFileIsMovedAsideBeforeTheNewOneIsWritten) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string definitions;
  };
  // Each file ends too early: a string without its zero byte, a log that promises three names and
  // holds one, and a record of only 6 bytes.
  const Case cases[] = {
      {"gloval.sav", std::string("\x05\0\0\0ab", 6), ""},
      {"Korvllog.dat", "3\n\"\x6b\"", "labellog\n"},
      {"envdata", std::string("\x00\0\0\0\x01\0", 6), ""},
  };
  for (const Case& c : cases) {
    GameFolder folder;
    folder.WriteBytes(c.file, c.bytes);
    folder.WriteText("0.txt", Counter(c.definitions));
    const GameResult run = RunGameIn(folder);
    EXPECT_EQ(run.status, 0) << c.file << run.transcript;
    EXPECT_TRUE(Warned(run.transcript)) << c.file << run.transcript;
    EXPECT_EQ(ReadFile(folder.path() / (std::string(c.file) + ".bad")), c.bytes) << c.file;
    EXPECT_NE(ReadFile(folder.path() / c.file), c.bytes) << c.file;
  }
  // The value the short gloval.sav held was read.
  GameFolder folder;
  folder.WriteBytes("gloval.sav", std::string("\x05\0\0\0ab", 6));
  folder.WriteText("0.txt", Counter());
  // The first run reads 5, moves the short file aside and writes 6 to a whole one; the second
  // makes it 7.
  EXPECT_EQ(Runs(folder, 2), 7);
}

TEST(KeptFiles, AGlobalFileLinkedOutOfTheFolderIsNeitherReadNorReplaced) {
  GameFolder folder, outside;
  // 0x29 is 41, so a run that followed the link would count 42 and not 1.
  outside.WriteBytes("gloval.sav", std::string("\x29\0\0\0\0", 5));
  fs::create_symlink(outside.path() / "gloval.sav", folder.path() / "gloval.sav");
  folder.WriteText("0.txt", Counter());
  const GameResult run = RunGameIn(folder);
  EXPECT_EQ(run.num[200], 1);
  EXPECT_TRUE(Warned(run.transcript)) << run.transcript;
  // A rename onto the link's name would have left a plain file here.
  EXPECT_TRUE(fs::is_symlink(folder.path() / "gloval.sav"));
  EXPECT_EQ(ReadFile(outside.path() / "gloval.sav"), std::string("\x29\0\0\0\0", 5));

  // A link inside the folder is followed for both.
  GameFolder inner;
  fs::create_directories(inner.path() / "data");
  inner.WriteBytes("data/real.sav", std::string("\x29\0\0\0\0", 5));  // fewer globals: whole
  // A relative target is resolved from the folder of the link, so this stays within the game
  // folder.
  fs::create_symlink("data/real.sav", inner.path() / "gloval.sav");
  inner.WriteText("0.txt", Counter());
  // 41 and two runs make 43: the second run reads what the first wrote through the link.
  EXPECT_EQ(Runs(inner, 2), 43);
  EXPECT_TRUE(fs::is_symlink(inner.path() / "gloval.sav"));
}

// Under a file-size limit the write fails, the run ends normally and says so, and the old
// file stays whole.
TEST(KeptFiles, AWriteOverTheFileSizeLimitFailsAndKeepsTheOldFile) {
  GameFolder folder;
  const std::string old("\x05\0\0\0\0", 5);
  folder.WriteBytes("gloval.sav", old);
  // Fills 3895 strings of 26 letters. With its number and zero byte each variable takes 31 bytes,
  // about 120 KB in all, far over the limit of 16384 set below.
  folder.WriteText("0.txt",
                   ";value200\n*define\nglobalon\ngame\n*start\n"
                   "for %1 = 201 to 4095\nmov $%1,\"abcdefghijklmnopqrstuvwxyz\"\nnext\n"
                   "end\n");
  // The limit holds for a whole process and an ordinary user cannot raise it again, so it is set
  // in a child. A failed expectation there would not reach this process, so the child reports
  // through its exit status.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const GameResult run = RunGameIn(folder);
    const bool said = run.transcript.find("warning: cannot write gloval.sav") != std::string::npos;
    ::_exit(run.status == 0 && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Writing past the limit raises SIGXFSZ, which ends a process by default. A normal exit
  // therefore shows that the run does not die of it.
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(folder.path() / "gloval.sav"), old);
  // The failed write must also clear away the temporary it had begun.
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().native().find(".gloval.sav."), std::string::npos);
}

}  // namespace
}  // namespace korv::test
