// The slot file as other implementations write it: a fixture made field by field from the
// format's table (not by korv's writer) loads into the game field by field, is written back
// byte for byte, and every kind of damage to it stops the load with nothing changed.
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <utime.h>

#include "saves/slot_record.h"
#include "saves/snapshot.h"
#include "script/variables.h"
#include "support/game_run.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  // An unopenable file comes back as an empty string, so comparing it with a fixture fails instead
  // of passing by accident. Binary mode and the raw stream buffer iterators keep zero bytes, line
  // ends and blanks, which a byte-for-byte comparison needs.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Chained calls append to one buffer, so the order of the calls is the order of the fields in the
// file. Nothing here validates a value, which lets callers write broken counts as easily as good
// ones.
class Fields {
 public:
  Fields& Int(std::int32_t v) {
    // The conversion to unsigned keeps the bit pattern, so negative values can be shifted and
    // masked byte by byte: −1 becomes four FF bytes.
    const auto u = static_cast<std::uint32_t>(v);
    // The lowest byte goes first whatever the host's byte order: 0x102030 is written as 30 20 10
    // 00.
    for (int k = 0; k < 4; ++k) bytes_ += static_cast<char>((u >> (8 * k)) & 0xFF);
    return *this;
  }
  Fields& Str(const std::string& utf8) {
    // Text goes into the file as CP936 and ends with a zero byte, so an empty string still takes
    // one byte and 甲 takes three.
    bytes_ += Utf8ToCp936(utf8);
    bytes_ += '\0';
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Line 7 is "*resume:savegame 2:mov %3,%1"; the save point is its "savegame 2".
const char* const kScript =
    ";value4\n*define\ndim ?0[1]\ngame\n*start\nloadgame 1\nend\n"
    "*resume:savegame 2:mov %3,%1\nend\n";

struct FixtureChanges {
  std::int32_t callDepth = 1;
  std::int32_t pageCount = 1;
  std::int32_t line = 7;
  std::int32_t colons = 1;
  std::string pageCursor;
};

// The numbers beside the rows are field numbers of the format. The format has no tags or offsets,
// so a value added, dropped or moved shifts the reading of everything after it. Most values are
// distinct and not zero where the loading test looks at them, so that two swapped fields show up.
std::string Fixture(const FixtureChanges& c = {}) {
  Fields f;
  f.Int(1).Int(0).Int(1).Int(0).Int(0);  // 1–5 format, bold, shadow, page length, rmode
  f.Int(200).Int(100).Int(50);           // 6–8 red, blue, green
  f.Str("").Str("");                     // 9–10 cursors
  f.Int(10).Int(300).Str("");            // 11–13 window effect
  // The last two numbers are spacing added to the font size: 20 + 2 gives the expected pitchX of
  // 22, and 22 + 4 the pitchY of 26.
  f.Int(40).Int(50).Int(10).Int(3).Int(20).Int(22).Int(2).Int(4);  // 14–21
  f.Int(0x102030).Int(7);                                          // 22–23 window colour, speed
  f.Int(30).Int(40).Int(600).Int(200).Str("");                     // 24–28
  // Flags come first, then both X offsets, then both Y offsets. The flag 1 is expected to load as
  // cursorAbsolute false and the flag 0 as true, so the sense is inverted in the engine.
  f.Int(1).Int(0).Int(5).Int(7).Int(6).Int(8);                     // 29–34 cursor placement
  f.Str("#336699");                                                // 35
  f.Str(":c;key.bmp").Str("").Str("");                             // 36–38
  // Three x values are followed by three y values, one per standing character, so 11 and 12 both
  // belong to the first.
  f.Int(11).Int(0).Int(0).Int(12).Int(0).Int(0);                   // 39–44
  // The last three are the characters' alphas: 128 for the one that has a picture, −1 for the two
  // without.
  f.Int(0).Int(0).Int(0).Int(128).Int(-1).Int(-1);                 // 45–50
  for (int n = 0; n < 1000; ++n) {                                 // 51
    // Slot 3 is the one filled sprite. An empty slot is not all zeros: its last number, the alpha,
    // is −1, and the rewritten file must repeat that.
    if (n == 3)
      f.Str(":c;key.bmp").Int(70).Int(80).Int(1).Int(0).Int(200);
    else
      f.Str("").Int(0).Int(0).Int(0).Int(0).Int(-1);
  }
  // Each variable is a number followed by its string, and ;value4 makes that four pairs, %0 to %3.
  // The number of %3 is 0 because savegame 2 runs before mov %3,%1: the rewritten slot holds 0
  // although %3 ends the run as 42.
  f.Int(0).Str("").Int(42).Str("甲").Int(-7).Str("").Int(0).Str("");  // 52, border 4
  f.Int(c.callDepth);                                                 // 53
  // The loop follows the written count, so 1001 gives a file with 1001 real entries that breaks
  // just the depth limit. With −1 no entry follows the count.
  for (int i = 0; i < c.callDepth; ++i) f.Int(5);
  f.Int(1).Int(10).Int(20).Int(30).Int(0);                               // 54–58
  f.Str("").Str("").Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0).Str("");  // 59–67
  f.Int(0).Int(1);                                                       // 68–69
  for (int i = 0; i < 100; ++i) {                                        // 70
    // A bar's value comes first, its x second and its colour last. Unused bars carry −1 as x,
    // which the loading test checks on bar 3.
    if (i == 2)
      f.Int(30).Int(10).Int(10).Int(100).Int(8).Int(100).Int(0x00FF00);
    else
      f.Int(0).Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0);
  }
  for (int i = 0; i < 100; ++i) f.Int(0).Int(-1).Int(0).Int(0).Int(0).Int(0);  // 71
  f.Int(2).Int(0).Int(1).Str("");                                              // 72–75
  // dim ?0[1] names the highest index, so the array has two elements. Their number is not written
  // in the file; the reader has to know it from the script.
  f.Int(5).Int(6);                                                             // 76: ?0[1]
  f.Int(1).Int(2).Str("").Str("");                                             // 77–80
  f.Int(0).Int(0).Int(0).Str("");                                              // 81–84
  f.Int(c.pageCount);                                                          // 85
  for (int i = 0; i < c.pageCount; ++i) f.Str("旧页").Str("");                 // 86
  // The save point comes last, as a line counted from 0 and the number of colons before the
  // statement on that line. The two integers are the final 8 bytes, which the damage cases cut
  // off.
  f.Int(c.line).Int(c.colons);                                                 // 87–88
  return f.bytes();
}

void AddPictures(const GameFolder& folder) {
  // The fixture's sprite and standing character name key.bmp, and loading has to read the picture
  // again from the game folder because the slot holds just the tag.
  fs::copy_file(fs::path(KORV_TEST_GAMES) / "stage_sprites" / "key.bmp", folder.path() / "key.bmp");
}

TEST(SlotFile, AFixtureFromTheTableLoadsFieldByFieldAndIsWrittenBackTheSame) {
  GameFolder folder;
  AddPictures(folder);
  folder.WriteText("0.txt", kScript);
  folder.WriteBytes("save1.dat", Fixture());
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  // The expectations live in a callback, so a run that never called it would pass them all unseen;
  // the flag catches that.
  bool checked = false;
  const int status = RunGame(backend.platform(), [&](const Engine& e) {
    checked = true;
    const MessageWindow& w = e.text;
    EXPECT_FALSE(w.bold);
    EXPECT_TRUE(w.shadow);
    EXPECT_FALSE(e.host.settings.rightClickOn);
    // The file's 200, 100, 50 is red, blue, green, while the engine keeps red, green, blue: hence
    // 200, 50, 100.
    EXPECT_EQ(w.textColour, (std::array<int, 3>{200, 50, 100})) << "red, blue, green in the file";
    EXPECT_EQ(e.stage.windowEffect.kind, 10);
    EXPECT_EQ(e.stage.windowEffect.duration, 300);
    EXPECT_EQ(w.textLeft, 40);
    EXPECT_EQ(w.textTop, 50);
    EXPECT_EQ(w.charsPerLine, 10);
    EXPECT_EQ(w.lines, 3);
    EXPECT_EQ(w.fontWidth, 20);
    EXPECT_EQ(w.fontHeight, 22);
    EXPECT_EQ(w.pitchX, 22);
    EXPECT_EQ(w.pitchY, 26);
    EXPECT_EQ(w.windowColour, 0x102030);
    EXPECT_EQ(w.speed, 7);
    EXPECT_EQ(w.winX1, 30);
    EXPECT_EQ(w.winY2, 200);
    // Each cursor keeps its own placement: the click cursor relative, the page cursor absolute.
    EXPECT_FALSE(w.cursorAbsolute[0]);
    EXPECT_TRUE(w.cursorAbsolute[1]);
    EXPECT_EQ(w.cursorOffsetX, (std::array<int, 2>{5, 7}));
    EXPECT_EQ(w.cursorOffsetY, (std::array<int, 2>{6, 8}));
    EXPECT_EQ(e.stage.backgroundName, "#336699");
    // The background is rebuilt from its colour text #336699. Pixels hold blue first, so byte 0 is
    // 0x99.
    EXPECT_EQ(e.stage.background.RowFromTop(0)[0], 0x99) << "blue";
    const StandingCharacter& left = e.stage.characters[0];
    EXPECT_EQ(left.tag, ":c;key.bmp");
    EXPECT_EQ(left.x, 11);
    EXPECT_EQ(left.y, 12);
    EXPECT_EQ(left.surface.alpha, 128);
    // A restored tag alone would not prove that the picture was loaded again; the pixels do.
    EXPECT_FALSE(left.surface.pixels.empty());
    const SpriteSlot& sprite = e.stage.sprites[3];
    EXPECT_EQ(sprite.tag, ":c;key.bmp");
    EXPECT_EQ(sprite.x, 70);
    EXPECT_EQ(sprite.y, 80);
    EXPECT_TRUE(sprite.visible);
    EXPECT_EQ(sprite.surface.alpha, 200);
    EXPECT_EQ(e.vars.num[1], 42);
    EXPECT_EQ(Cp936ToUtf8(e.vars.str[1]), "甲");
    EXPECT_EQ(e.vars.num[2], -7);
    EXPECT_EQ(e.vars.num[3], 42) << "the statement after the save point ran";
    EXPECT_EQ(e.vars.arrays.at(0).elements, (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(e.calls.Count(), 1);
    EXPECT_EQ(e.calls.Slot(0), 5);
    EXPECT_TRUE(e.stage.filters.monochrome);
    EXPECT_EQ(e.stage.filters.tint, (std::array<std::uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(e.stage.bars[2].value, 30);
    EXPECT_EQ(e.stage.bars[2].colour, 0x00FF00);
    EXPECT_EQ(e.stage.bars[3].x, -1);
    EXPECT_EQ(w.textMode, 1);
    EXPECT_EQ(w.settings.speedChoice, 2);
    EXPECT_EQ(e.stage.effectSpeed, 1);
    EXPECT_EQ(w.settings.eraseMode, 2);
    EXPECT_TRUE(e.log.logging);
    ASSERT_EQ(e.log.pages.size(), 1u);
    EXPECT_EQ(Cp936ToUtf8(e.log.pages[0]), "旧页");
  });
  EXPECT_EQ(status, 0) << transcript.str();
  EXPECT_TRUE(checked);
  EXPECT_NE(transcript.str().find("loaded: 1\n"), std::string::npos);
  // Saved again at the same statement, the slot is the fixture byte for byte.
  EXPECT_TRUE(ReadBytes(folder.path() / "save2.dat") == Fixture());
}

TEST(SlotFile, EachCursorComesFromItsOwnField) {
  GameFolder folder;
  AddPictures(folder);
  folder.WriteText("0.txt", kScript);
  const std::string fixture = Fixture({.pageCursor = ":l/2,100,0;key.bmp"});
  folder.WriteBytes("save1.dat", fixture);
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  const int status = RunGame(backend.platform(), {});
  EXPECT_EQ(status, 0) << transcript.str();
  // Saved again right after the load: the page cursor's field is what was loaded into the
  // page cursor, the click cursor's the default's empty one.
  EXPECT_TRUE(ReadBytes(folder.path() / "save2.dat") == fixture);
}

struct DamageCase {
  const char* name;
  std::string bytes;
};
// GoogleTest finds this overload through the type's namespace. Failure messages then show the
// case's name in place of the raw bytes, which exceed a megabyte in one case.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedSlot : public testing::TestWithParam<DamageCase> {};

// The script gives %1, ?0[1] and sprite 5 values that the fixture does not hold before it tries to
// load. A load that stored some fields before it met the damage would leave 42, 6 or a filled
// sprite 3 behind.
TEST_P(DamagedSlot, StopsWithSaveDamagedAndChangesNothing) {
  GameFolder folder;
  AddPictures(folder);
  folder.WriteText("0.txt",
                   ";value4\n*define\ndim ?0[1]\ngame\n*start\n"
                   "mov %1,99:mov ?0[1],3:lsp 5,\":c;key.bmp\",1,2\nloadgame 1\nend\n"
                   "*resume:savegame 2:mov %3,%1\nend\n");
  folder.WriteBytes("save1.dat", GetParam().bytes);
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  const int status = RunGame(backend.platform(), [&](const Engine& e) {
    EXPECT_EQ(e.vars.num[1], 99);
    EXPECT_EQ(e.vars.arrays.at(0).elements[1], 3);
    EXPECT_EQ(e.stage.sprites[5].tag, ":c;key.bmp");
    EXPECT_TRUE(e.stage.sprites[3].tag.empty());
    // The flag must stay clear as well: a refused load may not look like a finished one to later
    // code.
    EXPECT_FALSE(e.waits.loadDone);
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(transcript.str().find("error: 错误: 存档损坏。"), std::string::npos)
      << transcript.str();
  EXPECT_EQ(transcript.str().find("loaded"), std::string::npos);
  // Slot 2 would be written by the statement at *resume, so its absence shows that the script did
  // not go on there.
  EXPECT_FALSE(fs::exists(folder.path() / "save2.dat"));
}

std::vector<DamageCase> DamageCases() {
  const std::string whole = Fixture();
  // The cuts fall in different kinds of data: inside the first integer, inside sprite 37's last
  // number, before the final 8 bytes, and one byte short of the end. In AStringWithoutItsEnd the
  // first 60 bytes stop among integers; the a's fill the remaining ones, and the next string then
  // finds no zero byte before the file ends.
  std::vector<DamageCase> cases = {
      {"Empty", ""},
      {"CutInTheFirstField", whole.substr(0, 3)},
      {"CutInTheSprites", whole.substr(0, 1000)},
      {"CutBeforeTheScriptPosition", whole.substr(0, whole.size() - 8)},
      {"CutInTheColonCount", whole.substr(0, whole.size() - 1)},
      {"NegativeCallDepth", Fixture({.callDepth = -1})},
      {"CallDepthOver1000", Fixture({.callDepth = 1001})},
      {"MorePagesThanMaxkaisoupage", Fixture({.pageCount = 17})},
      {"LineBeyondTheScript", Fixture({.line = 400})},
      {"NegativeLine", Fixture({.line = -1})},
      {"MoreColonsThanTheLine", Fixture({.colons = 3})},
      {"GarbageAfterTheEnd", whole + "xyz"},
      {"AStringWithoutItsEnd", whole.substr(0, 60) + std::string((1 << 20) + 10, 'a')},
  };
  // A call stack whose return offset lies beyond the script.
  std::string far = whole;
  // The search starts inside the sprite table, which spans bytes 193 to 21203, so the first match
  // is the call depth 1 followed by its value 5, at byte 21225. The length 8 is given because the
  // literal contains zero bytes and would otherwise end after its first byte.
  const std::size_t depthAt = whole.find(std::string("\x01\0\0\0\x05\0\0\0", 8), 20000);
  // Changing the lowest and highest byte of the value turns 5 into 0x0100007F, about 16.8 million,
  // far more than the script's length. The depth and the file's size stay valid.
  far[depthAt + 4] = '\x7F';
  far[depthAt + 7] = '\x01';
  cases.push_back({"ReturnOffsetBeyondTheScript", far});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SlotFile, DamagedSlot, testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Slot 1 has a quoted caption after the record, slot 2 is the bare record and slot 7 does not
// exist. Both slots without a caption give an empty string; getret tells success, 0 for slot 1,
// from a missing file, 1 for slot 7.
TEST(SlotFile, GetsavestrAndSavetimeReadTheFile) {
  GameFolder folder;
  folder.WriteBytes("save1.dat", Fixture() + Utf8ToCp936("\"第三章\"*"));
  folder.WriteBytes("save2.dat", Fixture());
  std::tm when{};
  when.tm_year = 2021 - 1900;
  // The months of std::tm count from 0, so 2 is March and the script must see 3.
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  // With −1 mktime decides itself whether summer time applies, so the hour 5 survives the way to a
  // time stamp and back to local time in whatever zone the test runs.
  when.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&when);
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(::utime((folder.path() / "save1.dat").c_str(), &times), 0);
  // %5 is set to 33 first, so that reading 0 afterwards proves savetime wrote it for the missing
  // slot. getret %21 comes after two getsavestr calls and reports the latter.
  folder.WriteText("0.txt",
                   GameWithStart("getsavestr $1,1\ngetret %20\ngetsavestr $2,2\ngetsavestr $3,7\n"
                                 "getret %21\nsavetime 1,%1,%2,%3,%4\nmov %5,33\n"
                                 "savetime 7,%5,%6,%7,%8\nsavetime2 1,%9,%10,%11,%12,%13"));
  const GameResult run = RunGameIn(folder);
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.str[1], "第三章");
  EXPECT_EQ(run.num[20], 0);
  EXPECT_EQ(run.str[2], "");
  EXPECT_EQ(run.str[3], "");
  EXPECT_EQ(run.num[21], 1);
  EXPECT_EQ(run.num[1], 3);
  EXPECT_EQ(run.num[2], 4);
  EXPECT_EQ(run.num[3], 5);
  EXPECT_EQ(run.num[4], 6);
  EXPECT_EQ(run.num[5], 0) << "a missing slot's month";
  // savetime2 puts the year in front, counted from 1900 (2021 gives 121), which moves month, day,
  // hour and minute up by one variable.
  EXPECT_EQ(run.num[9], 121);
  EXPECT_EQ(run.num[10], 3);
  EXPECT_EQ(run.num[13], 6);
}

// The message does not always name the command as written: getsavestr reports as date, savetime as
// savedate and savetime2 as savedate2. The position counts the slot number as the first argument,
// so $3 in savetime 1,%1,%2,$3,%4 is the fourth.
TEST(SlotFile, TheArgumentErrorsOfTheQueries) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"savefileexist $1,1", "错误: savefileexist的第一自变量为数字变量。"},
      {"getsavestr %1,1", "语法错误: date的第一自变量为数字变量。"},
      {"savetime 1,%1,%2,$3,%4", "语法错误: savedate的第四自变量为数字变量。"},
      {"savetime2 1,$1,%2,%3,%4,%5", "语法错误: savedate2的第二自变量为数字变量。"},
      {"savetime2 1,%1,%2,%3,%4,$5", "语法错误: savedate2的第六自变量为数字变量。"},
  };
  for (const auto& [line, record] : cases) {
    const GameResult run = RunScript(GameWithStart(line));
    EXPECT_NE(run.transcript.find("error: " + record), std::string::npos) << line << "\n"
                                                                          << run.transcript;
  }
}

// A position stored as line and colons does not depend on how long earlier text is. Here text
// moves from offset 20 to 24, as the first line grows by two characters and the first statement of
// the second line by two more, and the same position still finds it.
TEST(ScriptPosition, LineAndColonsSurviveEditsInsideEarlierLines) {
  ScriptBuffer before;
  before.text = "a\nmov %1,1:mov %2,2:text\nb\n";
  // The length is a member of its own beside the text, so a buffer filled by hand has to set both.
  before.length = static_cast<std::int32_t>(before.text.size());
  const std::int32_t at = static_cast<std::int32_t>(before.text.find("text"));
  const ScriptPosition p = ScriptPositionOf(before, at);
  EXPECT_EQ(p.line, 1);
  EXPECT_EQ(p.colons, 2);
  EXPECT_EQ(ScriptOffsetOf(before, p), at);
  ScriptBuffer after;
  after.text = "abc\nmov %1,100:mov %2,2:text\nb\n";
  after.length = static_cast<std::int32_t>(after.text.size());
  EXPECT_EQ(ScriptOffsetOf(after, p), static_cast<std::int32_t>(after.text.find("text")));
  // A line past the end, or a third colon on a line with two, gives no offset at all rather than
  // the nearest one.
  EXPECT_EQ(ScriptOffsetOf(after, ScriptPosition{9, 0}), std::nullopt);
  EXPECT_EQ(ScriptOffsetOf(after, ScriptPosition{1, 3}), std::nullopt);
  EXPECT_EQ(ScriptOffsetOf(after, ScriptPosition{2, 0}),
            static_cast<std::int32_t>(after.text.find("\nb\n") + 1));
}

TEST(SlotFile, TheParserNamesWhereADamagedFileBreaks) {
  const std::string cut = Fixture().substr(0, 1000);
  // The border and array sizes are not in the file, so a caller without a game has to supply what
  // kScript declares: ;value4 and an array of two elements. A different shape would misread
  // everything from field 52 on.
  SlotShape shape;
  shape.border = 4;
  shape.arraySizes = {2};
  const SlotParse parse = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()), shape);
  ASSERT_FALSE(parse.record);
  // Fields 1 to 50 take 193 bytes and an empty sprite 21, so byte 1000 falls in sprite 37, which
  // is still field 51.
  EXPECT_EQ(parse.damage.field, 51);
  EXPECT_EQ(SlotFieldName(parse.damage.field), "sprites");
  const std::string whole = Fixture();
  const SlotParse good = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()), shape);
  ASSERT_TRUE(good.record);
  EXPECT_EQ(good.record->line, 7);
  EXPECT_EQ(good.record->num[1], 42);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST(Snapshot, GrowsPastItsFirstSizeForAThousandLongTags) {
  ScriptFixture fixture("text\n");
  Engine& engine = fixture.engine();
  for (int n = 0; n < kSpriteCount; ++n) {
    // Tags as long as this in every slot, with a differing last digit and x, make the record large
    // and let a slot mix-up show.
    engine.stage.sprites[n].tag = std::string(kStageTagLength - 3, 'a') + std::to_string(n % 10);
    engine.stage.sprites[n].x = n;
  }
  engine.vars.str[5] = std::string(200000, 'z');
  TakeSnapshot(engine);
  AppendSnapshotTail(engine);
  const SaveSnapshot& snapshot = engine.saves.snapshot;
  EXPECT_GT(snapshot.length, kSnapshotStartCapacity + 200000);
  SlotShape shape;
  // The buffer may be larger than the record, so the span ends at snapshot.length, not at the end
  // of bytes.
  const SlotParse again = ParseSlotFile(std::span(snapshot.bytes.data(), snapshot.length), shape);
  ASSERT_TRUE(again.record) << again.damage.field << " " << again.damage.what;
  EXPECT_EQ(again.record->sprites[999].tag, engine.stage.sprites[999].tag);
  EXPECT_EQ(again.record->sprites[999].x, 999);
  EXPECT_EQ(again.record->str[5].size(), 200000u);
}

// A save point after only numbers and the call stack changed brings its copy of the stack
// up to date from the lowest slot written and writes it into the bytes when a save reads
// them: the bytes are those of a snapshot written whole, however the stack moved over two
// save points in a row.
struct StackMoves {
  const char* name;
  // first runs before the first save point that can reuse the old copy, second before the next
  // one. Plain function pointers suffice, since the lambdas in the table capture nothing.
  void (*first)(CallStack& calls);
  void (*second)(CallStack& calls);
};

void Still(CallStack&) {}

// Every case starts from the stack 10, 20, 30. PopThenPush shows the main hazard: it goes to 10,
// 20 and then 10, 20, 31, so the depth ends where it began while the top differs. Code that
// compared depths alone would keep the stale 30.
const StackMoves kStackMoves[] = {
    {"Still", Still, Still},
    {"PushThenStill", [](CallStack& c) { c.Push(7); }, Still},
    {"PopThenPush", [](CallStack& c) { c.Pop(); }, [](CallStack& c) { c.Push(31); }},
    {"PopAndPushAnotherValue", [](CallStack& c) { c.Pop(), c.Push(99); }, Still},
    {"SetTop", [](CallStack& c) { c.SetTop(42); }, Still},
    {"SetTopThenPop", [](CallStack& c) { c.SetTop(42); }, [](CallStack& c) { c.Pop(); }},
    {"PopTwiceThenPushTwoOthers", [](CallStack& c) { c.Pop(2); },
     [](CallStack& c) { c.Push(-5), c.Push(6); }},
    {"LoopFrameInAndOut", [](CallStack& c) { c.Push(1), c.Push(9), c.Push(1), c.Push(-12); },
     [](CallStack& c) { c.Pop(4); }},
    {"DeeperThanTheFirstSize",
     [](CallStack& c) {
       // This grows the stack to 903 entries, within the 1000 a slot accepts. The second move
       // drops it to 453 and overwrites the new top.
       for (int i = 0; i < 900; ++i) c.Push(i);
     },
     [](CallStack& c) { c.Pop(450), c.SetTop(-1); }},
    {"Emptied", [](CallStack& c) { c.Pop(c.Count()); }, [](CallStack& c) { c.Push(3); }},
    {"Assigned",
     [](CallStack& c) {
       // The same depth and the same two lower values, so just the last slot tells the new
       // contents from the old.
       const std::int32_t values[] = {10, 20, 31};
       c.Assign(values, 3);
     },
     Still},
};

class LazyCallStackTest : public testing::TestWithParam<StackMoves> {};

TEST_P(LazyCallStackTest, TheSavedBytesAreThoseOfAWholeSnapshot) {
  ScriptFixture fixture("\n\n\n\n");
  Engine& engine = fixture.engine();
  engine.script.cursor = 1;
  const std::int32_t start[] = {10, 20, 30};
  engine.calls.Assign(start, 3);
  engine.vars.num[4] = 1;
  TakeSnapshot(engine);  // whole
  SaveSnapshot& snapshot = engine.saves.snapshot;
  // No tail is appended between the two save points, so changes from the first must survive until
  // the bytes are read after the second.
  for (auto move : {GetParam().first, GetParam().second}) {
    move(engine.calls);
    ++engine.vars.num[4];
    // The number is written directly into the array, so the snapshot has to be told that it
    // changed; without the mark the kept bytes could still hold the old value.
    MarkNumberWritten(engine.vars, 4);
    // If either flag were off, the snapshot could be taken whole, and the comparison below would
    // prove nothing about the kept one.
    ASSERT_TRUE(snapshot.stageCurrent && snapshot.stringsCurrent);  // the kept path
    TakeSnapshot(engine);
  }
  AppendSnapshotTail(engine);
  // The bytes are copied out now because the next snapshot reuses the same buffer.
  const std::vector<std::uint8_t> kept(snapshot.bytes.begin(),
                                       snapshot.bytes.begin() + static_cast<long>(snapshot.length));
  // Clearing the flag forces a full snapshot of the unchanged engine, which serves as the
  // reference.
  snapshot.stageCurrent = false;
  TakeSnapshot(engine);
  AppendSnapshotTail(engine);
  const std::vector<std::uint8_t> whole(
      snapshot.bytes.begin(), snapshot.bytes.begin() + static_cast<long>(snapshot.length));
  EXPECT_EQ(kept, whole);
  SlotShape shape;
  // Two equal byte strings could share a mistake, so the kept bytes are also parsed and compared
  // with the live stack. %4 started at 1 and was raised at both save points, hence 3.
  const SlotParse parse = ParseSlotFile(std::span(kept.data(), kept.size()), shape);
  ASSERT_TRUE(parse.record) << parse.damage.field << " " << parse.damage.what;
  ASSERT_EQ(parse.record->calls.size(), static_cast<std::size_t>(engine.calls.Count()));
  for (int i = 0; i < engine.calls.Count(); ++i)
    EXPECT_EQ(parse.record->calls[static_cast<std::size_t>(i)], engine.calls.Slot(i));
  EXPECT_EQ(parse.record->num[4], 3);
}

INSTANTIATE_TEST_SUITE_P(Moves, LazyCallStackTest, testing::ValuesIn(kStackMoves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::test
