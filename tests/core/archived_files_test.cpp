// fileexist, readfile and csvopen reach into the game's archives when archives are on.
#include <gtest/gtest.h>

#include "archive/pack.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

void WriteArchive(const GameFolder& folder) {
  const std::string text = "甲,1\r\n";
  const std::string bytes = Utf8ToCp936(text);
  folder.WriteBytes(
      "arc.kpa",
      BuildKpaArchive({{"data\\note.txt", 0, "archived text", static_cast<std::uint32_t>(13)},
                       {"table.csv", 0, bytes, static_cast<std::uint32_t>(bytes.size())}}));
}

TEST(ArchivedFiles, GeneralCommandsFindArchivedFiles) {
  GameFolder folder;
  WriteArchive(folder);
  folder.WriteText("0.txt",
                   "*define\nkpa\ngame\n*start\nfileexist %1,\"DATA/NOTE.TXT\"\n"
                   "fileexist %2,\"missing.txt\"\nreadfile $1,\"data\\note.txt\"\n"
                   "csvopen \"table.csv\",\"r\"\ncsvread $2,%3\ncsvclose\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 1);
  EXPECT_EQ(result.num[2], 0);
  EXPECT_EQ(result.str[1], "archived text");
  EXPECT_EQ(result.str[2], "甲");
  EXPECT_EQ(result.num[3], 1);
}

// Before the game starts there is no index: the archives are scanned on disk, and only
// entries stored in lower case match the lowered request. Global variables keep the results.
TEST(ArchivedFiles, DefinitionBlockScansTheArchivesOnDisk) {
  GameFolder folder;
  folder.WriteBytes(
      "arc.kpa", BuildKpaArchive({{"data\\low.txt", 0, "low", 3u}, {"Data\\UP.TXT", 0, "up", 2u}}));
  folder.WriteText("0.txt",
                   "*define\nkpa\nfileexist %200,\"DATA\\LOW.TXT\"\n"
                   "fileexist %201,\"Data\\UP.TXT\"\nreadfile $200,\"DATA\\LOW.TXT\"\n"
                   "readfile $201,\"data\\up.txt\"\ngame\n*start\n"
                   "fileexist %1,\"data\\up.txt\"\nend\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[200], 1);
  EXPECT_EQ(result.num[201], 0);
  EXPECT_EQ(result.str[200], "low");
  EXPECT_EQ(result.str[201], "");
  EXPECT_EQ(result.num[1], 1);  // the index, once the game has started, ignores letter case
}

TEST(ArchivedFiles, ArchivesOffMeansPlainFilesOnly) {
  GameFolder folder;
  WriteArchive(folder);
  folder.WriteText("0.txt", "*define\ngame\n*start\nfileexist %1,\"data\\note.txt\"\nend\n");
  EXPECT_EQ(RunGameIn(folder).num[1], 0);
}

}  // namespace
}  // namespace korv::test
