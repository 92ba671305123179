// Save slots end to end: a game saves, changes everything the slot holds, loads, and must be
// where it was; a save carries to the next run; damaged and missing slots change nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "saves/slot_record.h"
#include "support/game_run.h"
#include "support/run_command.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string SilentWav() {
  const std::string data(200, '\0');
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
         u32(44100) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

// The pictures of the sprite game, and a looping wave.
void AddResources(const GameFolder& folder) {
  const fs::path sprites = fs::path(KORV_TEST_GAMES) / "stage_sprites";
  for (const char* name : {"bg.bmp", "chara.bmp", "key.bmp", "cells.bmp"})
    fs::copy_file(sprites / name, folder.path() / name);
  folder.WriteBytes("loop.wav", SilentWav());
}

// Everything the slot holds is set, a page goes to the lookback, and the save point is the
// start of the second page. The first pass saves, changes it all and loads; the pass after the
// load saves again into slot 3.
const char* const kRoundTrip = R"(*define
dim ?1[3]
dim ?2[1][1]
effect 7,10,100
game
*start
setwindow 30,300,20,4,20,20,1,3,0,1,0,#203040,10,290,620,470
bg "bg.bmp",1
ld l,":l;chara.bmp",1
tal l,100,1
lsp 5,":c;key.bmp",40,50
lsp 6,":a/2,100,3;cells.bmp",80,90,200
cell 6,1
lsp 7,":c;key.bmp",200,50
vsp 7,0
monocro #102030
bar 2,30,10,10,100,8,100,#00ff00
prnum 4,77,300,20,16,16,#ffffff
waveloop "loop.wav"
mov %1,11:mov $1,"存档":mov ?1[2],-4:mov ?2[1][0],9
windoweffect 10,100
rmode 0
print 1
第一页\
第二页@
if %300 == 1 goto *after
savegame 1
mov %300,1
mov %1,99:mov $1,"changed":mov ?1[2],0:mov ?2[1][0],0
setwindow 10,10,10,2,16,16,0,0,0,0,0,#000000,0,0,200,60
bg white,1
cl a,1
csp -1
strsp 9,"字",0,0,4,1,20,20,0,0,0,0
monocro off
barclear
prnumclear
wavestop
rmode 1
lookbackflush
另一页\
loadgame 1
*after
mov %2,%1:mov $2,$1:mov %3,?1[2]:mov %4,?2[1][0]
savegame 3
end
)";

TEST(SaveGame, ALoadRestoresEverythingTheSlotHolds) {
  GameFolder folder;
  AddResources(folder);
  folder.WriteText("0.txt", kRoundTrip);
  const fs::path frames = folder.path() / "frames";
  const GameResult run = RunGameIn(folder, "click\nclick\nclick\nclick\nclick\n", 60000, frames);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[2], 11);
  EXPECT_EQ(run.str[2], "存档");
  EXPECT_EQ(run.num[3], -4);
  EXPECT_EQ(run.num[4], 9);
  EXPECT_NE(run.transcript.find("saved: 1\n"), std::string::npos);
  EXPECT_NE(run.transcript.find("loaded: 1\n"), std::string::npos);
  // The looping wave plays again after the load.
  const std::size_t changed = run.transcript.find("page: 另一页");
  EXPECT_NE(run.transcript.find("sound: wave loop.wav loop", changed), std::string::npos)
      << run.transcript;
  // The snapshot taken after the load is the one that was saved, byte for byte.
  const std::string saved = ReadBytes(folder.path() / "save1.dat");
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(ReadBytes(folder.path() / "save3.dat") == saved) << "save3.dat differs";
  // The screen at the click wait of the second page is the same before and after the load.
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(frames)) shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  ASSERT_GE(shots.size(), 4u);
  // 1 first page, 2 second page, 3 another page, 4 second page after the load.
  EXPECT_TRUE(ReadBytes(shots[3]) == ReadBytes(shots[1])) << shots[3];
  EXPECT_FALSE(ReadBytes(shots[2]) == ReadBytes(shots[1]));
}

TEST(SaveGame, ASaveFromOneRunLoadsInTheNext) {
  GameFolder folder;
  const std::string script = R"(*define
game
*start
savefileexist %5,1:if %5 == 1 loadgame 1
mov %1,VALUE:mov $1,"TEXT"
一页@
mov %2,%1:mov $2,$1
if %5 == 0 savegame 1
end
)";
  const auto with = [&](const char* value, const char* text) {
    std::string s = script;
    s.replace(s.find("VALUE"), 5, value);
    s.replace(s.find("TEXT"), 4, text);
    return s;
  };
  folder.WriteText("0.txt", with("5", "x"));
  const GameResult first = RunGameIn(folder, "click\n");
  ASSERT_EQ(first.status, 0) << first.transcript;
  ASSERT_TRUE(fs::exists(folder.path() / "save1.dat"));
  // Lines of another length before the save point, the same line count.
  folder.WriteText("0.txt", with("6000", "yz"));
  const GameResult second = RunGameIn(folder, "click\n");
  ASSERT_EQ(second.status, 0) << second.transcript;
  EXPECT_NE(second.transcript.find("loaded: 1"), std::string::npos);
  EXPECT_EQ(second.num[2], 5);
  EXPECT_EQ(second.str[2], "x");
}

TEST(SaveGame, MissingAndNegativeSlotsDoNothing) {
  const GameResult run = RunScript(
      GameWithStart("一页@\nloadgame 4\nloadgame -1\nsavegame -2\nsavefileexist %1,-2\nmov %2,1\n"
                    "savegame 2\nsavefileexist %3,2\nsavefileexist %4,4"),
      "click\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.transcript.find("loaded"), std::string::npos);
  EXPECT_EQ(run.num[1], 0);
  EXPECT_EQ(run.num[2], 1);
  EXPECT_EQ(run.num[3], 1);
  EXPECT_EQ(run.num[4], 0);
}

TEST(SaveGame, SavingTwiceWritesTheSameAndSaveoffKeepsTheLastSnapshot) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("mov %1,1\n一@\nsavegame 1\nmov %1,2\nsavegame 2\n"
                                          "saveoff\n二\\\nmov %1,3\nsavegame 3\nsaveon\n"
                                          "三\\\nsavegame 4\n"));
  const GameResult run = RunGameIn(folder, "click\nclick\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  const std::string one = ReadBytes(folder.path() / "save1.dat");
  EXPECT_EQ(ReadBytes(folder.path() / "save2.dat"), one);
  // After saveoff the page start of "二" took no snapshot: slot 3 holds the first one,
  // apart from the lookback it appended at its first save.
  const std::string three = ReadBytes(folder.path() / "save3.dat");
  const std::string four = ReadBytes(folder.path() / "save4.dat");
  EXPECT_EQ(three, one);
  EXPECT_NE(four, one);
}

// The line end between two statements at a page start is an empty statement the interpreter
// may run in one pass with the next: the save point is the next statement, so a load does not
// run the statement before it again (%250 is global: a load leaves it).
TEST(SaveGame, ASavePointAfterALineEndResumesAtTheNextStatement) {
  const GameResult run =
      RunScript(GameWithStart("inc %1\n\n  savegame 1\nif %250 == 0 mov %250,1:loadgame 1\n"
                              "inc %2\n"));
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[250], 1);
  EXPECT_EQ(run.num[1], 1) << "the statement before the save point ran again";
  EXPECT_EQ(run.num[2], 1);
}

// In a loop at a page start every statement is a save point, and the snapshot keeps its
// text window and stage part while only variables change: the commands that change them right
// after the loop are in the save that follows.
TEST(SaveGame, ALoopAtAPageStartSavesTheStageItsCommandsChanged) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("*loop\ninc %1\nif %1 < 20000 goto *loop\n"
                                          "bg \"#336699\",1\n"
                                          "setwindow 40,50,10,3,20,22,2,4,7,1,0,#102030,30,40,400,"
                                          "200\nsavegame 1\n"));
  const GameResult run = RunGameIn(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  const std::string bytes = ReadBytes(folder.path() / "save1.dat");
  const SlotParse parse = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), SlotShape{});
  ASSERT_TRUE(parse.record) << parse.damage.what;
  EXPECT_EQ(parse.record->background, "#336699");
  EXPECT_EQ(parse.record->textX, 40);
  EXPECT_EQ(parse.record->windowColour, 0x102030);
  EXPECT_EQ(parse.record->num[1], 20000);
}

// At a page start every statement is a save point; while only variables and calls change,
// the snapshot writes again just the numbers that differ and a changed call stack, and the
// strings, arrays and everything behind the stack when a statement may have written them.
// Each row changes one part right before the save (the array makes the fields behind the
// call stack worth checking when the stack moves them).
struct KeptSnapshotCase {
  const char* name;
  const char* start;
  void (*check)(const SlotRecord& r);
};

const KeptSnapshotCase kKeptSnapshotCases[] = {
    {"Mov", "mov %1,5\nmov %1,6\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 6); }},
    {"Add", "mov %1,5\nadd %1,2\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 7); }},
    {"Sub", "mov %1,5\nsub %1,2\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 3); }},
    {"Inc", "mov %1,5\ninc %1\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 6); }},
    {"Dec", "mov %1,5\ndec %1\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 4); }},
    {"Mul", "mov %1,5\nmul %1,3\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 15); }},
    {"Div", "mov %1,5\ndiv %1,2\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 2); }},
    {"Mod", "mov %1,5\nmod %1,3\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 2); }},
    {"Cmp", "mov %1,5\ncmp %1,\"a\",\"b\"\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[1], -1); }},
    {"Atoi", "mov %1,5\natoi %1,\"42\"\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 42); }},
    {"Len", "mov %1,5\nlen %1,\"abc\"\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 3); }},
    {"Rnd", "mov %1,5\nrnd %1,1\nsavegame 1", [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 0); }},
    {"Rnd2", "mov %1,5\nrnd2 %1,9,9\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 9); }},
    {"For", "mov %1,5\nfor %1 = 8 to 9\nsavegame 1\nbreak *out\n*out",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[1], 8); }},
    {"Limit", "mov %9,5\nadd %9,100\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[9], 10); }},
    {"LastNumber", "mov %199,5\ninc %199\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.num[199], 6); }},
    {"StringByMov", "mov $1,\"a\"\nmov $1,\"b\"\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.str[1], "b"); }},
    {"StringByAdd", "mov $1,\"a\"\nadd $1,\"b\"\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.str[1], "ab"); }},
    {"StringByItoa", "mov $1,\"a\"\nitoa $1,12\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.str[1], "12"); }},
    {"StringByMid", "mov $2,\"abcdef\"\nmid $1,$2,1,2\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.str[1], "bc"); }},
    {"ArrayElement", "mov %1,1\nmov ?0[1],8\nsavegame 1",
     [](const SlotRecord& r) { EXPECT_EQ(r.arrayElements[1], 8); }},
    {"DeeperCallStack", "mov %1,1\ngosub *deeper\nend\n*deeper\nmov %2,3\nsavegame 1\nreturn",
     [](const SlotRecord& r) {
       EXPECT_EQ(r.calls.size(), 1u);
       EXPECT_EQ(r.num[2], 3);
       EXPECT_EQ(r.arrayElements[1], 7);
     }},
    {"ShallowerCallStack", "gosub *back\nsavegame 1\nend\n*back\nmov %2,3\nreturn",
     [](const SlotRecord& r) {
       EXPECT_TRUE(r.calls.empty());
       EXPECT_EQ(r.arrayElements[1], 7);
     }},
    {"StackMovesEveryStatement",
     "for %4 = 1 to 3\ngosub *s\nnext\ngosub *save\nend\n*s\nreturn\n*save\nmov %2,3\nsavegame "
     "1\nreturn",
     [](const SlotRecord& r) {
       EXPECT_EQ(r.calls.size(), 1u);
       EXPECT_GT(r.calls.empty() ? 0 : r.calls[0], 0);
       EXPECT_EQ(r.num[2], 3);
       EXPECT_EQ(r.num[4], 4);
       EXPECT_EQ(r.arrayElements[1], 7);
     }},
    {"ForLoop", "for %4 = 1 to 3\nnext\nsavegame 1",
     [](const SlotRecord& r) {
       EXPECT_EQ(r.num[4], 4);
       EXPECT_TRUE(r.calls.empty());
     }},
};

class KeptSnapshotTest : public testing::TestWithParam<KeptSnapshotCase> {};

TEST_P(KeptSnapshotTest, TheSaveHoldsWhatTheLastStatementChanged) {
  GameFolder folder;
  folder.WriteText("0.txt",
                   std::string("*define\ndim ?0[1]\nintlimit 9,0,10\ngame\n*start\nmov ?0[1],7\n") +
                       GetParam().start + "\nend\n");
  const GameResult run = RunGameIn(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  const std::string bytes = ReadBytes(folder.path() / "save1.dat");
  SlotShape shape;
  shape.arraySizes = {2};
  const SlotParse parse = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), shape);
  ASSERT_TRUE(parse.record) << parse.damage.field << " " << parse.damage.what;
  GetParam().check(*parse.record);
}

INSTANTIATE_TEST_SUITE_P(Statements, KeptSnapshotTest, testing::ValuesIn(kKeptSnapshotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveGame, ErrorsaveWritesSlot999OnlyAfterTheFirstSnapshot) {
  GameFolder late;
  late.WriteText("0.txt", "*define\nerrorsave\ngame\n*start\nmov %1,4\n一页@\nundefinedcommand\n");
  const GameResult error = RunGameIn(late, "click\n");
  EXPECT_EQ(error.status, 1);
  EXPECT_TRUE(fs::exists(late.path() / "save999.dat"));
  GameFolder early;
  early.WriteText("0.txt", "*define\nerrorsave\nundefinedcommand\ngame\n");
  EXPECT_EQ(RunGameIn(early).status, 1);
  EXPECT_FALSE(fs::exists(early.path() / "save999.dat"));
  GameFolder off;
  off.WriteText("0.txt", "*define\ngame\n*start\n一页@\nundefinedcommand\n");
  RunGameIn(off, "click\n");
  EXPECT_FALSE(fs::exists(off.path() / "save999.dat"));
}

TEST(SaveGame, LoadgosubRunsAfterTheLoad) {
  const GameResult run = RunScript(R"(*define
loadgosub *loaded
game
*start
一页@
if %300 == 0 mov %300,1:savegame 1:loadgame 1
end
*loaded
inc %301
return
)",
                                   "click\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[301], 1);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// korv-save on a slot of a game: its fields by name; on a cut one, where it breaks.
TEST(KorvSaveTool, PrintsTheFieldsAndWhereADamagedSlotBreaks) {
  GameFolder folder;
  folder.WriteText("0.txt", GameWithStart("mov %7,31:mov $7,\"甲\"\n一页@\nsavegame2 4,\"注释\""));
  ASSERT_EQ(RunGameIn(folder, "click\n").status, 0);
  const fs::path tool = fs::path(KORV_BINARY).parent_path() / "tools" / "korv-save";
  const auto run = [&](const std::string& file) {
    return RunCommand(tool.string() + " '" + file + "'");
  };
  const auto [status, out] = run((folder.path() / "save4.dat").string());
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("1 format flag: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  %7 = 31\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  $7 = \"甲\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("87 script line: 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("89 comment: \"注释\"\n"), std::string::npos) << out;
  const std::string whole = Bytes(folder.path() / "save4.dat");
  folder.WriteBytes("cut.dat", whole.substr(0, 150));
  const auto [cutStatus, cutOut] = run((folder.path() / "cut.dat").string());
  EXPECT_EQ(cutStatus, 1);
  EXPECT_EQ(cutOut.rfind("damaged: field ", 0), 0u) << cutOut;
}

TEST(SaveGame, ACopiedScreenIsKeptAsTheSlotsPictureAndRemovedByALaterSave) {
  GameFolder folder;
  AddResources(folder);
  folder.WriteText("0.txt", R"(*define
game
*start
savefileexist %5,1
bg "bg.bmp",1
bgcopy
if %5 == 1 goto *second
一页@
savegame 1
if %300 == 1 goto *done
mov %300,1
bg white,1
loadgame 1
*second
bg black,1
二页@
savegame 1
end
*done
getscreenshot 32,24
savescreenshot2 "shot.bmp"
savescreenshot "shot2.bmp"
savescreenshot "shot3.bmp"
getscreenshot 0,24
savescreenshot "shot4.bmp"
end
)");
  const fs::path frames = folder.path() / "frames";
  const GameResult first = RunGameIn(folder, "click\nclick\n", 60000, frames);
  ASSERT_EQ(first.status, 0) << first.transcript;
  ASSERT_TRUE(fs::exists(folder.path() / "save1.ss"));
  const std::string ss = Bytes(folder.path() / "save1.ss");
  EXPECT_EQ(ss.substr(0, 2), "BM");
  // The frame at the wait after the load shows the copied screen from save1.ss.
  EXPECT_TRUE(Bytes(frames / "0002.png") == Bytes(frames / "0001.png"));
  EXPECT_TRUE(Bytes(folder.path() / "shot.bmp") == Bytes(folder.path() / "shot2.bmp"));
  EXPECT_EQ(Bytes(folder.path() / "shot.bmp").size(), 54u + 32 * 3 * 24);
  EXPECT_FALSE(fs::exists(folder.path() / "shot3.bmp")) << "the picture went with savescreenshot";
  EXPECT_FALSE(fs::exists(folder.path() / "shot4.bmp")) << "a side of 0 makes no picture";
  // The second run saves with a black background: the old picture goes.
  const GameResult second = RunGameIn(folder, "click\n");
  ASSERT_EQ(second.status, 0) << second.transcript;
  EXPECT_FALSE(fs::exists(folder.path() / "save1.ss"));
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST(SaveGame, APretextgosubLineHoldsSavePointsOnlyUntilItIsShown) {
  GameFolder folder;
  folder.WriteText("0.txt",
                   "*define\npretextgosub *pre\ngame\n*start\n第一页\\\nmov %1,7\n"
                   "第二页@\nsavegame 1\nend\n*pre\nmov %2,%2+1\nreturn\n");
  const GameResult run = RunGameIn(folder, "click\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.num[2], 2);
  const std::string bytes = Bytes(std::filesystem::path(folder.path()) / "save1.dat");
  const SlotParse parse = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), SlotShape{});
  ASSERT_TRUE(parse.record);
  EXPECT_EQ(parse.record->line, 6) << "the second page's line, where its hook was called";
  EXPECT_EQ(parse.record->num[1], 7);
  EXPECT_EQ(parse.record->num[2], 1) << "taken before the hook ran for that line";
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST(SaveGame, ALoadReplaysLoopingSoundsButNotOneShots) {
  GameFolder folder;
  AddResources(folder);
  folder.WriteBytes("once.wav", SilentWav());
  folder.WriteText("0.txt", GameWithStart("bgm \"loop.wav\"\nwave \"once.wav\"\n一页@\n"
                                          "if %300 == 0 mov %300,1:savegame 1:loadgame 1"));
  const GameResult run = RunGameIn(folder, "click\nclick\n");
  ASSERT_EQ(run.status, 0) << run.transcript;
  const std::size_t saved = run.transcript.find("saved: 1");
  ASSERT_NE(saved, std::string::npos) << run.transcript;
  const std::string after = run.transcript.substr(saved);
  EXPECT_NE(after.find("sound: music loop.wav loop"), std::string::npos) << run.transcript;
  EXPECT_EQ(after.find("once.wav"), std::string::npos) << run.transcript;
}

}  // namespace
}  // namespace korv::test
