/*
 * Checks how files named in the Windows manner are found, read, written and cleaned up on a POSIX
 * file system. Each test gets a folder of its own with the game folder inside it, so whatever lies
 * beside the game folder counts as outside. Entries are mostly planted directly on disk and then
 * asked for through GameFiles, while results of writes are read back without it. GameFiles caches
 * an index of names, so a file made behind it may need Refresh before another spelling finds it.
 * Tests that change TMPDIR put it back at the end, because the whole process shares it.
 */
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

class GameFilesTest : public testing::Test {
 protected:
  // The process number and the test's name keep parallel runs apart. The folder is removed first
  // because an interrupted run with the same number may have left one.
  void SetUp() override {
    base_ =
        fs::temp_directory_path() / ("korv-files-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    game_ = base_ / "game";
    fs::create_directories(game_);
  }
  void TearDown() override { fs::remove_all(base_); }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file when Make returns.
  void Make(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Reads without GameFiles, so a wrong lookup cannot hide a wrong write. A missing file gives an
  // empty string.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path base_, game_;
};

TEST_F(GameFilesTest, FindsWindowsNamesInAnyCase) {
  Make(game_ / "Data" / "BG" / "Room.BMP", "pixels");
  GameFiles files(game_);
  auto found = files.Find("data\\bg\\ROOM.bmp");
  ASSERT_TRUE(found);
  // The path comes back in the spelling on disk, not in that of the request.
  EXPECT_EQ(*found, game_ / "Data" / "BG" / "Room.BMP");
  EXPECT_EQ(files.ReadBinary("DATA/Bg/room.bmp"), "pixels");
  EXPECT_EQ(files.Size("data\\bg\\room.bmp"), 6u);
  // The leading dot drops out, the doubled backslash counts as one, and bg\.. cancels, which
  // leaves data\BG\room.bmp.
  EXPECT_TRUE(files.Exists(".\\data\\\\bg\\..\\BG\\room.bmp"));
  EXPECT_FALSE(files.Exists("data\\bg"));  // a folder is not a file
  EXPECT_FALSE(files.Exists("data\\bg\\room.bmp2"));
}

TEST_F(GameFilesTest, NamesThatClimbOutAreNotFound) {
  Make(base_ / "secret.txt", "outside");
  Make(game_ / "inside.txt", "inside");
  GameFiles files(game_);
  EXPECT_FALSE(files.Exists("..\\secret.txt"));
  // sub\.. cancels and one more .. is left, which climbs out. With a single .. the name below
  // stays inside and is found, although no folder sub exists.
  EXPECT_FALSE(files.Exists("sub\\..\\..\\secret.txt"));
  EXPECT_FALSE(files.Exists((base_ / "secret.txt").string()));
  EXPECT_FALSE(files.Exists("C:\\secret.txt"));
  EXPECT_FALSE(files.ReadBinary("../secret.txt"));
  EXPECT_TRUE(files.Exists("sub\\..\\inside.txt"));
  // A write of such a name stays in the folder.
  fs::path target = files.PathForWrite("..\\..\\evil.dat");
  // The leading .. parts are dropped and only evil.dat remains, directly in the game folder.
  EXPECT_EQ(target.parent_path(), game_);
  EXPECT_TRUE(files.WriteAtomically("..\\evil.dat", "x"));
  EXPECT_FALSE(fs::exists(base_ / "evil.dat"));
  EXPECT_TRUE(fs::exists(game_ / "evil.dat"));
}

TEST_F(GameFilesTest, Cp936NamesFindUtf8AndRawFiles) {
  const std::string ok936 = "\xC8\xB7\xB6\xA8";  // 确定
  Make(game_ / "确定.txt", "utf8 name");
  // 乗 is 81 5C: its second byte is a backslash and must not split the name.
  const std::string backslashTrail = "\x81\x5C";
  Make(game_ / "Dir" / (Cp936ToUtf8(backslashTrail) + ".TXT"), "trail");
  Make(game_ / (std::string("\xC4\xE3") + ".dat"), "raw name");  // 你 as raw bytes
  GameFiles files(game_);
  // The request is in CP936 and the name on disk in UTF-8, so it matches only after conversion.
  // The last of the three requests has to match the unconverted bytes instead.
  EXPECT_EQ(files.ReadBinary(ok936 + ".TXT"), "utf8 name");
  EXPECT_EQ(files.ReadBinary("dir\\" + backslashTrail + ".txt"), "trail");
  EXPECT_EQ(files.ReadBinary("\xC4\xE3.DAT"), "raw name");
}

TEST_F(GameFilesTest, TextModeJoinsCrLfAndStopsAtEndOfFileByte) {
  // Only the CR directly before an LF goes: a lone CR stays, and CR CR LF becomes CR LF. The byte
  // 1A ends the text. The literal is split after it because the a of "after" would otherwise be
  // read as another hex digit.
  EXPECT_EQ(ToTextMode("a\r\nb\rc\n\r\r\nd\x1A"
                       "after"),
            "a\nb\rc\n\r\nd");
  EXPECT_EQ(ToTextMode("\r"), "\r");
  EXPECT_EQ(ToTextMode(""), "");
  Make(game_ / "0.TXT", "line1\r\nline2\r\n\x1A\r\ngarbage");
  GameFiles files(game_);
  EXPECT_EQ(files.ReadText("0.txt"), "line1\nline2\n");
  // Binary reading keeps everything: 7 + 7 for the two lines, 1 for the 1A byte, 2 for CR LF and 7
  // for garbage make 24.
  EXPECT_EQ(files.ReadBinary("0.txt")->size(), 24u);
}

TEST_F(GameFilesTest, WriteAtomicallyReplacesWholeAndLeavesNoTemporaries) {
  Make(game_ / "GLOVAL.SAV", "old contents");
  fs::create_directories(game_ / "Save");
  GameFiles files(game_);
  ASSERT_TRUE(files.Find("gloval.sav"));
  // The write must land on the entry that already exists in capitals. A second file in the
  // script's spelling would leave two candidates for one name.
  EXPECT_TRUE(files.WriteAtomically("gloval.sav", "new"));
  EXPECT_EQ(Slurp(game_ / "GLOVAL.SAV"), "new");
  EXPECT_FALSE(fs::exists(game_ / "gloval.sav"));

  // A new file goes into the existing folder whatever case the script uses, and is found
  // at once.
  EXPECT_TRUE(files.WriteAtomically("save\\Slot1.dat", std::string("a\0b", 3)));
  EXPECT_EQ(Slurp(game_ / "Save" / "Slot1.dat"), std::string("a\0b", 3));
  EXPECT_EQ(files.ReadBinary("SAVE\\SLOT1.DAT"), std::string("a\0b", 3));

  int entries = 0;
  // The iterator also lists names that begin with a dot, so a forgotten temporary would raise the
  // count.
  for (const auto& entry : fs::recursive_directory_iterator(game_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // GLOVAL.SAV, Save, Save/Slot1.dat

  EXPECT_FALSE(files.WriteAtomically("nofolder\\x.dat", "x"));  // no folder is made
}

TEST_F(GameFilesTest, RefreshSeesFilesMadeBehindItsBack) {
  GameFiles files(game_);
  // This lookup comes before the file exists, so the index it leaves behind does not know
  // Late.TXT.
  EXPECT_FALSE(files.Exists("late.txt"));
  Make(game_ / "Late.TXT", "late");
  EXPECT_FALSE(files.Exists("late.txt"));  // the index is cached
  EXPECT_TRUE(files.Exists("Late.TXT"));   // but the exact spelling is looked at
  files.Refresh();
  EXPECT_TRUE(files.Exists("late.txt"));
}

TEST_F(GameFilesTest, TempFolderIsPrivateAndRemoved) {
  const char* oldTmp = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards oldTmp
  // only tells whether the variable was set at all.
  std::string saved = oldTmp ? oldTmp : "";
  fs::create_directories(base_ / "tmp");
  ::setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
  fs::path temp;
  {
    // The inner block ends the life of files, and with it the folder must go.
    GameFiles files(game_);
    temp = files.TempFolder();
    EXPECT_EQ(files.TempFolder(), temp);  // made once
    EXPECT_EQ(temp.parent_path(), base_ / "tmp");
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A file in a subfolder makes sure that the removal is recursive, since a plain rmdir fails on
    // a folder with contents.
    Make(temp / "nested" / "entry.bin", "data");
  }
  EXPECT_FALSE(fs::exists(temp));
  if (oldTmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// Each kind of entry a reader may meet; none of them holds it.
TEST_F(GameFilesTest, ReadsOnlyRegularFilesAndNeverWaits) {
  Make(game_ / "plain.txt", "0123456789");
  // Opening a pipe without a writer would block, and /dev/zero below never comes to an end, so
  // both must be turned down before any reading.
  ASSERT_EQ(::mkfifo((game_ / "pipe.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", game_ / "zero.bmp");
  fs::create_directories(game_ / "folder.txt");
  fs::create_symlink("loop2.txt", game_ / "loop1.txt");
  fs::create_symlink("loop1.txt", game_ / "loop2.txt");
  struct Case {
    const char* name;
    std::uintmax_t cap;
    ReadStatus status;
  };
  // The cap is inclusive: plain.txt has 10 bytes, so 10 reads it and 9 is too small. A link is
  // judged by what it points to, hence zero.bmp is not regular. A loop points to nothing that can
  // be judged and counts as unreadable, not as missing.
  const Case cases[] = {
      {"plain.txt", 10, ReadStatus::kOk},           {"plain.txt", 9, ReadStatus::kTooLarge},
      {"pipe.txt", 100, ReadStatus::kNotRegular},   {"zero.bmp", 100, ReadStatus::kNotRegular},
      {"folder.txt", 100, ReadStatus::kNotRegular}, {"loop1.txt", 100, ReadStatus::kUnreadable},
      {"missing.txt", 100, ReadStatus::kMissing},
  };
  GameFiles files(game_);
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRegularFile(game_ / c.name, c.cap).status, c.status) << c.name;
    EXPECT_EQ(files.Read(c.name, c.cap).status, c.status) << c.name;
    // Only a regular file is found at all.
    EXPECT_EQ(files.Find(c.name).has_value(), std::string(c.name) == "plain.txt") << c.name;
  }
  EXPECT_EQ(files.Read("PLAIN.TXT").bytes, "0123456789");
  EXPECT_FALSE(files.ReadBinary("zero.bmp"));
}

TEST_F(GameFilesTest, ReadsAndWritesThroughLinksTheSameWay) {
  Make(game_ / "data" / "real.sav", "inside");
  fs::create_symlink("data/real.sav", game_ / "inner.sav");
  Make(base_ / "outside.sav", "outside");
  fs::create_symlink(base_ / "outside.sav", game_ / "outer.sav");
  GameFiles files(game_);
  // A link that stays in the folder is followed both ways, and stays a link.
  EXPECT_EQ(files.Read("inner.sav", kDefaultReadCap, true).bytes, "inside");
  EXPECT_TRUE(files.WriteAtomically("inner.sav", "new inside"));
  // The new bytes went to the file behind the link; a rename onto inner.sav itself would have
  // destroyed the link.
  EXPECT_TRUE(fs::is_symlink(game_ / "inner.sav"));
  EXPECT_EQ(Slurp(game_ / "data" / "real.sav"), "new inside");
  // One that leaves it is neither read (when confined) nor written through or replaced.
  EXPECT_EQ(files.Read("outer.sav", kDefaultReadCap, true).status, ReadStatus::kOutside);
  EXPECT_FALSE(files.WriteAtomically("outer.sav", "replaced"));
  EXPECT_TRUE(fs::is_symlink(game_ / "outer.sav"));
  EXPECT_EQ(Slurp(base_ / "outside.sav"), "outside");
  // A folder that is a link out of the game folder is not inside either.
  fs::create_directories(base_ / "elsewhere");
  fs::create_symlink(base_ / "elsewhere", game_ / "saves");
  // The answer concerns the folder part of the name: gloval.sav exists in none of these, and the
  // folder new does not exist either, yet it counts as inside.
  EXPECT_FALSE(files.FolderInside("saves\\gloval.sav"));
  EXPECT_FALSE(files.FolderInside("..\\gloval.sav"));
  EXPECT_TRUE(files.FolderInside("data\\gloval.sav"));
  EXPECT_TRUE(files.FolderInside("new\\gloval.sav"));
}

// A process killed in the middle of writes leaves temporaries; the next start removes them,
// and only them.
TEST_F(GameFilesTest, StaleTemporariesOfDeadProcessesAreRemoved) {
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  fs::create_directories(base_ / "tmp");
  ::setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
  // One megabyte makes each write last long enough for a kill to have a good chance of landing
  // inside it.
  const std::string big(1 << 20, 'x');
  // The delay before each kill grows from 2 ms to 30.5 ms, so the children are stopped at
  // different points of their work. Each one loops until the signal ends it and leaves behind
  // whatever it had made.
  for (int kill = 0; kill < 20; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      GameFiles files(game_);
      files.TempFolder();
      for (;;) files.WriteAtomically("gloval.sav", big);
    }
    ::usleep(static_cast<useconds_t>(2000 + 1500 * kill));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  // The child has ended and been reaped, so its number now stands for a dead process.
  const pid_t dead = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  const std::string live = std::to_string(::getpid());
  const std::string gone = std::to_string(dead);
  // Certain leftovers beside the ones the kills left, and names that are not ours.
  Make(game_ / (".gloval.sav." + gone + ".Ab12Cd"), "stale");
  Make(game_ / (".kidoku.dat." + gone + ".Zz9999"), "stale");
  // In order, these stay because the process is still running, the name has no process number, it
  // is the real file, other.dat is not in the list passed below, and the number is missing before
  // the ending.
  const std::string kept[] = {".gloval.sav." + live + ".Ab12Cd", ".gloval.sav.keep", "gloval.sav",
                              ".other.dat." + gone + ".Ab12Cd", ".gloval.sav.Ab12Cd"};
  for (const std::string& name : kept) Make(game_ / name, "keep");
  fs::create_directories(base_ / "tmp" / ("korv-" + gone + "-Qw12Er"));
  fs::create_directories(base_ / "tmp" / ("korv-" + live + "-Qw12Er"));
  fs::create_directories(base_ / "tmp" / "korv-Qw12Er");

  GameFiles::RemoveStaleTemporaries(game_, {"gloval.sav", "kidoku.dat"});
  RemoveStaleTempFolders();
  std::vector<std::string> left;
  // A folder is listed in no fixed order, so both sides are sorted before they are compared.
  for (const auto& entry : fs::directory_iterator(game_)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(base_ / "tmp"))
    folders.push_back(entry.path().filename());
  std::sort(folders.begin(), folders.end());
  // The folders of the killed children must be gone as well; what remains is the one of this live
  // process and the one whose name carries no process number.
  EXPECT_EQ(folders, (std::vector<std::string>{"korv-" + live + "-Qw12Er", "korv-Qw12Er"}));
  if (oldTmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace korv
