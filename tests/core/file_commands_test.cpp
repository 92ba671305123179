// Plain files and the CSV reader and writer, run as whole games over a folder.
#include <fstream>

#include <gtest/gtest.h>

#include "support/game_run.h"
#include "support/read_file.h"

namespace korv::test {
namespace {

using korv::test::ReadFile;

// XOR with a fixed byte undoes itself, so the same function would also restore the text. '2'
// (0x32) becomes 0x97. The tests use it to predict what mode "wc" writes.
std::string Scramble(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xA5);
  return bytes;
}

// The end flag is read after each row: 0 while the second is still to come, 1 once it has been
// read.
TEST(CsvTest, RoundTripPlain) {
  GameFolder folder;
  folder.WriteText(
      "0.txt",
      GameWithStart("csvopen \"data.csv\",\"w\"\ncsvwrite 1,\"x\"\ncsvwrite 2,\"y\"\ncsvclose\n"
                    "csvopen \"data.csv\",\"r\"\ncsvread %1,$1\ncsveof %9\ncsvread %2,$2\ncsveof "
                    "%10\ncsvclose"));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  // The line break stands between rows, not after the last one.
  EXPECT_EQ(ReadFile(folder.path() / "data.csv"), "1,x\r\n2,y");
  EXPECT_EQ(result.num[1], 1);
  EXPECT_EQ(result.str[1], "x");
  EXPECT_EQ(result.num[9], 0);
  EXPECT_EQ(result.num[2], 2);
  EXPECT_EQ(result.str[2], "y");
  EXPECT_EQ(result.num[10], 1);
}

// Covers both alias kinds, an expression and an empty string as fields. %1 is still 0 when
// written, so %1+3 gives 3, and the unset $5 leaves the first row ending in a comma. One csvread
// then takes five fields across the line break: its last target, %3, gets the 2 from the second
// row.
TEST(CsvTest, RoundTripScrambled) {
  GameFolder folder;
  folder.WriteText(
      "0.txt",
      GameWithStart("stralias who,\"中文\"\nnumalias n,-8\n"
                    "csvopen \"data.csv\",\"wc\"\ncsvwrite who,n,%1+3,$5\ncsvwrite 2\ncsvclose\n"
                    "csvopen \"data.csv\",\"rc\"\ncsvread $1,%1,%2,$2,%3\ncsveof %10\ncsvclose"));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  // The text is converted to code page 936 first and scrambled afterwards, byte by byte; the other
  // order would not match the file.
  EXPECT_EQ(ReadFile(folder.path() / "data.csv"), Scramble(Utf8ToCp936("中文,-8,3,\r\n2")));
  EXPECT_EQ(result.str[1], "中文");
  EXPECT_EQ(result.num[1], -8);
  EXPECT_EQ(result.num[2], 3);
  EXPECT_EQ(result.str[2], "");
  EXPECT_EQ(result.num[3], 2);
  EXPECT_EQ(result.num[10], 1);
}

// " 1 2 " reads as 12 and "a\rb\r" as "ab". Of the 600 z's 511 are kept, and the surplus is
// skipped, so the next field is still 7. Reading a number at the end of the file gives 0 without
// an error.
TEST(CsvTest, ReadsFieldsAsThePartSays) {
  GameFolder folder;
  // Blanks inside a number are dropped, carriage returns everywhere; a long field is cut.
  folder.WriteBytes("in.csv", " 1 2 ,a\rb\r\n" + std::string(600, 'z') + ",7\n");
  folder.WriteText(
      "0.txt", GameWithStart(
                   "mov %20,5\ncsvopen \"in.csv\",\"r\"\ncsvread %1,$1\ncsvread $2,%2\ncsvread %3\n"
                   "csveof %4\ncsvclose\ngetret %20"));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 12);
  EXPECT_EQ(result.str[1], "ab");
  EXPECT_EQ(result.str[2], std::string(511, 'z'));
  EXPECT_EQ(result.num[2], 7);
  EXPECT_EQ(result.num[3], 0);
  EXPECT_EQ(result.num[4], 1);
  EXPECT_EQ(result.num[20], 0);  // csvread clears the numeric result
}

// %300 keeps its value through the reset, so the second pass jumps to *second. Were the writer
// still open there, csvopen would stop with the error about two CSV files and the status would be
// 1.
TEST(CsvTest, ResetClosesTheFile) {
  GameFolder folder;
  folder.WriteText(
      "0.txt",
      "*define\ngame\n*start\nif %300 = 1 goto *second\nmov %300,1\n"
      "csvopen \"a.csv\",\"w\"\nreset\n*second\ncsvopen \"a.csv\",\"r\"\ncsvclose\nend\n");
  folder.WriteBytes("a.csv", "");
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 0) << result.transcript;
}

class FileErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

// The search runs from "error: " to the line end, so the record must match whole, not just begin
// the same way.
TEST_P(FileErrorTest, StopsWithCaptionAndMessage) {
  const ScriptErrorCase& c = GetParam();
  GameFolder folder;
  // The file must exist: CsvBadMode expects the same message as CsvMissing, so only a file that is
  // present shows that the mode was refused.
  folder.WriteBytes("in.csv", "1\n");
  folder.WriteText("0.txt", GameWithStart(c.script));
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\n"), std::string::npos)
      << result.transcript;
}

// The captions differ between commands for the same kind of mistake: fileexist reports a wrong
// first argument under 错误, csveof and readfile under 语法错误. Keep each as it is.
const ScriptErrorCase kErrorCases[] = {
    {"TwoCsvFiles", "csvopen \"in.csv\",\"r\"\ncsvopen \"in.csv\",\"r\"",
     "错误: 不能同时开启两个CSV檔。"},
    {"CsvMissing", "csvopen \"none.csv\",\"r\"", "错误: 无法开启csv檔。"},
    {"CsvBadMode", "csvopen \"in.csv\",\"a\"", "错误: 无法开启csv檔。"},
    {"CsvEmptyName", "csvopen \"\",\"w\"", "错误: 无法开启csv檔。"},
    {"CsvreadClosed", "csvread %1", "错误: csv档没有开启。"},
    {"CsvwriteClosed", "csvwrite 1", "错误: csv档没有开启。"},
    {"CsvreadArray", "dim ?1[1]\ncsvopen \"in.csv\",\"r\"\ncsvread ?1[0]",
     "错误: csvread的指定有错误。"},
    {"CsvwriteUnknownName", "csvopen \"o.csv\",\"w\"\ncsvwrite nothing",
     "错误: csvwrite的指定有错误。"},
    {"CsvwriteOtherByte", "csvopen \"o.csv\",\"w\"\ncsvwrite ?1", "错误: csvwrite的指定有错误。"},
    {"Csveof", "csveof $1", "语法错误: csveof的第一自变量为数字变量。"},
    {"Fileexist", "fileexist $1,\"a\"", "错误: fileexist的第一自变量为数字变量。"},
    {"Readfile", "readfile %1,\"a\"", "语法错误: readfile的第一自变量为文字变量。"},
};
INSTANTIATE_TEST_SUITE_P(Commands, FileErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// MADE.TXT finds made.txt, so names match without regard to case. filecreate empties a file that
// already exists, and fileremove accepts a name that isn't there.
TEST(FileTest, CreateExistRemove) {
  GameFolder folder;
  folder.WriteBytes("full.txt", "old");
  folder.WriteText(
      "0.txt", GameWithStart(
                   "fileexist %1,\"made.txt\"\nfilecreate \"made.txt\"\nfileexist %2,\"MADE.TXT\"\n"
                   "filecreate \"full.txt\"\nfileremove \"made.txt\"\nfileexist %3,\"made.txt\"\n"
                   "fileremove \"never.txt\"\nfileexist %4,\"full.txt\""));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.num[1], 0);
  EXPECT_EQ(result.num[2], 1);
  EXPECT_EQ(result.num[3], 0);
  EXPECT_EQ(result.num[4], 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "made.txt"));
  EXPECT_EQ(ReadFile(folder.path() / "full.txt"), "");
}

// The request differs from the stored path in letter case and separator and still finds it.
// Reading stops at the zero byte but keeps the line break before it. A missing file leaves the
// target variable unchanged, and the script goes on.
TEST(FileTest, ReadfileStopsAtZeroAndKeepsMissing) {
  GameFolder folder;
  std::filesystem::create_directories(folder.path() / "sub");
  // The length 9 is needed to carry the bytes behind the zero into the file.
  folder.WriteBytes("sub/Data.bin", std::string("ab\r\ncd\0ef", 9));
  folder.WriteText(
      "0.txt",
      GameWithStart("readfile $1,\"sub\\data.bin\"\nmov $2,\"kept\"\nreadfile $2,\"missing.txt\""));
  const GameResult result = RunGameIn(folder);
  ASSERT_EQ(result.status, 0) << result.transcript;
  EXPECT_EQ(result.str[1], "ab\r\ncd");
  EXPECT_EQ(result.str[2], "kept");
}

TEST(FileTest, ReadfileRefusesHugeFiles) {
  GameFolder folder;
  {
    // The inner block closes the stream, and so flushes it, before the game opens the file.
    std::ofstream big(folder.path() / "big.bin", std::ios::binary);
    // Seeking to the last position and writing one byte gives a file of 104857600 bytes, well over
    // the limit of 16777216, without writing them all.
    big.seekp((100 << 20) - 1);
    big.put('x');
  }
  folder.WriteText("0.txt", GameWithStart("readfile $1,\"big.bin\""));
  const GameResult result = RunGameIn(folder);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.transcript.find("error: 错误: 档案过大（最大16777216字节）:big.bin"),
            std::string::npos)
      << result.transcript;
}

}  // namespace
}  // namespace korv::test
