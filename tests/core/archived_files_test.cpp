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

TEST(ArchivedFiles, ArchivesOffMeansPlainFilesOnly) {
  GameFolder folder;
  WriteArchive(folder);
  folder.WriteText("0.txt", "*define\ngame\n*start\nfileexist %1,\"data\\note.txt\"\nend\n");
  EXPECT_EQ(RunGameIn(folder).num[1], 0);
}

}  // namespace
}  // namespace korv::test
