// The author utilities by the files they write.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "graphics/bmp_reader.h"
#include "graphics/picture_fixtures.h"
#include "graphics/stage_game.h"
#include "platform/codepage.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

using korv::test::ReadFile;

std::optional<Surface> ReadBack(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  Surface s;
  if (!ReadBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, s))
    return std::nullopt;
  return s;
}

int RunUtility(const GameFolder& folder, const std::string& body) {
  folder.WriteText("0.txt", Script320("", body));
  const StageRun run = RunStageGame(folder);
  EXPECT_EQ(run.status, 0) << run.transcript;
  return run.status;
}

TEST(ImageUtilities, ChainbmpCopiesFirstAndJoinsAtTheSecondFilesHeight) {
  GameFolder folder;
  WriteBmp(folder, "a.bmp", MakePicture(4, 3, [](int, int) { return kRed; }));
  WriteBmp(folder, "b.bmp", MakePicture(2, 2, [](int, int) { return kBlue; }));
  RunUtility(folder, "chainbmp \"a.bmp\"");
  EXPECT_EQ(ReadFile(folder.path() / "out.bmp"), ReadFile(folder.path() / "a.bmp"));
  RunUtility(folder, "chainbmp \"b.bmp\"\nchainbmp \"missing.bmp\"");
  const auto out = ReadBack(folder.path() / "out.bmp");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 6);
  EXPECT_EQ(out->height, 2);
  EXPECT_EQ(ColourAt(*out, 0, 0), kRed);
  EXPECT_EQ(ColourAt(*out, 3, 1), kRed);
  EXPECT_EQ(ColourAt(*out, 4, 0), kBlue);
  EXPECT_EQ(ColourAt(*out, 5, 1), kBlue);
}

TEST(ImageUtilities, Bw2aCropsTransparentEdgesAndWritesIntoOut) {
  // 16 × 6: the left and right four columns and the top two rows are black on black and
  // white on white (transparent); the middle is red on both (opaque).
  auto inside = [](int x, int y) { return x >= 4 && x < 12 && y >= 2; };
  GameFolder folder;
  WriteBmp(folder, "pic_b.bmp",
           MakePicture(16, 6, [&](int x, int y) { return inside(x, y) ? kRed : 0u; }));
  WriteBmp(folder, "pic_w.bmp",
           MakePicture(16, 6, [&](int x, int y) { return inside(x, y) ? kRed : kWhite; }));
  RunUtility(folder, "bw2a \"pic\"");
  const auto out = ReadBack(folder.path() / "out" / "pic.bmp");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 2 * 8);
  EXPECT_EQ(out->height, 4);
  EXPECT_EQ(ColourAt(*out, 0, 0), kRed);  // B's kept area
  EXPECT_EQ(ColourAt(*out, 8, 0), 0u);    // the mask: opaque
  // bw2a2: white stands in for the white render; bw2a3 reads b\ and w\ and keeps all.
  RunUtility(folder, "bw2a2 \"pic\"");
  const auto two = ReadBack(folder.path() / "out" / "pic.bmp");
  ASSERT_TRUE(two);
  EXPECT_EQ(ColourAt(*two, 8, 0), 0xAAAAAAu);  // (3 × 255 − 255) / 3 for red on black
  fs::create_directories(folder.path() / "b");
  fs::create_directories(folder.path() / "w");
  fs::copy(folder.path() / "pic_b.bmp", folder.path() / "b" / "p3.bmp");
  fs::copy(folder.path() / "pic_w.bmp", folder.path() / "w" / "p3.bmp");
  RunUtility(folder, "bw2a3 \"p3.bmp\"");
  const auto three = ReadBack(folder.path() / "out" / "p3.bmp");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->width, 32);
  EXPECT_EQ(three->height, 6);
  EXPECT_EQ(ColourAt(*three, 16, 0), kWhite);  // transparent mask kept
}

TEST(ImageUtilities, BmpcutWritesOnePiecePerColumnAndRow) {
  GameFolder folder;
  fs::create_directories(folder.path() / "bg");
  WriteBmp(folder, "bg/face.bmp", MakePicture(4, 2, [](int x, int y) {
             return y == 1 ? kBlue : x < 2 ? kRed : kGreen;
           }));
  RunUtility(folder, "bmpcut \":c;bg\\face.bmp\",2,2\nbmpcut \"bg\\face.bmp\",0,2");
  const auto piece = ReadBack(folder.path() / "_face.bmp10.bmp");
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->width, 2);
  EXPECT_EQ(piece->height, 1);
  EXPECT_EQ(ColourAt(*piece, 0, 0), kGreen);
  EXPECT_EQ(ColourAt(*ReadBack(folder.path() / "_face.bmp01.bmp"), 1, 0), kBlue);
  // More than ten pieces a side: "_%s%d_%d.bmp".
  RunUtility(folder, "bmpcut \"bg\\face.bmp\",4,1");
  EXPECT_FALSE(fs::exists(folder.path() / "_face.bmp3_0.bmp"));
  WriteBmp(folder, "wide.bmp", MakePicture(12, 1, [](int, int) { return kRed; }));
  RunUtility(folder, "bmpcut \"wide.bmp\",12,1");
  EXPECT_TRUE(fs::exists(folder.path() / "_wide.bmp11_0.bmp"));
}

TEST(ImageUtilities, GrptestCountsTheDifferences) {
  GameFolder folder;
  WriteBmp(folder, "grey.bmp",
           MakePicture(640, 480, [](int x, int) { return x < 320 ? 0x101010u : 0u; }));
  RunUtility(folder, "grptest \"grey.bmp\"");
  // Per colour and row: +16 at x = 0 (from 0 or from the row before's end, 0), −16 at 320.
  const std::string expected =
      "\"grey.bmp\" " + Utf8ToCp936("解析結果") + "\r\n-16 = 1440\r\n0 = 918720\r\n16 = 1440\r\n";
  EXPECT_EQ(ReadFile(folder.path() / "out.txt"), expected);
  // Another size writes nothing.
  fs::remove(folder.path() / "out.txt");
  WriteBmp(folder, "small.bmp", MakePicture(10, 10, [](int, int) { return 0u; }));
  RunUtility(folder, "grptest \"small.bmp\"");
  EXPECT_FALSE(fs::exists(folder.path() / "out.txt"));
}

TEST(ImageUtilities, Font2bmpDrawsFiftySevenCellsWhiteOnBlack) {
  GameFolder folder;
  RunUtility(folder, "font2bmp \"WenQuanYi Micro Hei Mono\",10,16");
  const auto sheet = ReadBack(folder.path() / "testfont.bmp");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->width, 570);
  EXPECT_EQ(sheet->height, 16);
  auto ink = [&](int cell) {
    for (int y = 0; y < 16; ++y)
      for (int x = cell * 10; x < cell * 10 + 10; ++x)
        if (ColourAt(*sheet, x, y) != 0) return true;
    return false;
  };
  EXPECT_FALSE(ink(0));  // the blank
  EXPECT_TRUE(ink(1));   // "0"
  EXPECT_TRUE(ink(56));  // ":"
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST(ImageUtilities, ConvgifDrawsGifAndPngIntoTheBackgroundAlphaOnBlack) {
  GameFolder folder;
  // A half-transparent red PNG, 4 × 4.
  const Surface red = MakePicture(4, 4, [](int, int) { return kRed; });
  folder.WriteBytes("half.png", RgbaPng(red, std::vector<std::uint8_t>(16, 128)));
  // A GIF made by ImageMagick from a blue bitmap.
  WriteBmp(folder, "blue.bmp", MakePicture(8, 8, [](int, int) { return kBlue; }));
  const std::string command = "convert '" + (folder.path() / "blue.bmp").string() + "' '" +
                              (folder.path() / "blue.gif").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // A sprite over the corner is taken away afterwards, so the corner is composed again.
  folder.WriteText("0.txt", Script320("",
                                      "bg white,1\nlsp 5,\":c;blue.bmp\",0,0\nprint 1\n"
                                      "convgif \"blue.gif\"\nconvgif \"half.png\"\n"
                                      "convgif \"missing.gif\"\ncsp 5\nprint 1"));
  const StageRun run = RunStageGame(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(ColourAt(run.window, 1, 1), 0x800000u);  // half red over black
  EXPECT_EQ(ColourAt(run.window, 6, 6), kBlue);
  EXPECT_EQ(ColourAt(run.window, 20, 20), kWhite);
}

}  // namespace
}  // namespace korv::test
