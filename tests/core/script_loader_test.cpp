// Reading the script files into one buffer, the header line and the error location.
#include "script/script_loader.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "script/error.h"
#include "script/script_keys.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// Holds copies of what loading produced, so a test can read them after the Engine and
// HeadlessBackend inside Load are gone.
struct LoadedScript {
  ScriptBuffer buffer;
  StartupState startup;
};

LoadedScript Load(const GameFolder& folder) {
  HeadlessOptions options;
  options.gameDir = folder.path();
  HeadlessBackend backend(options);
  // The engine is built on the backend's platform, so the backend is declared first and therefore
  // destroyed last. LoadScript is called directly: no statement of the script runs.
  auto engine = std::make_unique<Engine>(backend.platform());
  LoadScript(*engine);
  return {engine->script.buffer, engine->startup};
}

TEST(ScriptLoader, GapsGiveOneLineEndPerMissingNumber) {
  GameFolder folder;
  folder.WriteBytes("0.txt", "a");
  folder.WriteBytes("7.txt", "b\n");
  const LoadedScript loaded = Load(folder);
  // One line end follows each of the numbers 0 to 99, whether its file exists or not. Numbers 0 to
  // 6 give the seven after "a", and 7 to 99 give the 93 after "b\n", so the text is 103 bytes
  // long.
  EXPECT_EQ(loaded.buffer.text, "a" + std::string(7, '\n') + "b\n" + std::string(93, '\n'));
  EXPECT_EQ(loaded.buffer.length, static_cast<int>(loaded.buffer.text.size()));
  EXPECT_TRUE(loaded.buffer.fromPlainFiles);
  // fileEnd[i] is the offset of the line end added after file i. Here "a" is byte 0 and its line
  // end byte 1, the gaps fill 2 to 7, "b\n" takes 8 and 9, and file 7 ends at 10.
  EXPECT_EQ(loaded.buffer.fileEnd[0], 1);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(loaded.buffer.fileEnd[i], 1 + i);
  EXPECT_EQ(loaded.buffer.fileEnd[7], 10);
  // Even an absent file moves the end on by one, so the ends rise strictly and no two numbers
  // share an offset.
  for (int i = 1; i < 100; ++i) EXPECT_GT(loaded.buffer.fileEnd[i], loaded.buffer.fileEnd[i - 1]);
}

TEST(ScriptLoader, TwoDigitNamesStandInForTheFirstTen) {
  GameFolder folder;
  folder.WriteBytes("00.txt", "zero");
  folder.WriteBytes("05.txt", "old five");
  // With both names present the one-digit name wins. "five" alone would also match inside "old
  // five", so the search for "old five" is what tells the two files apart.
  folder.WriteBytes("5.txt", "five");
  folder.WriteBytes("100.txt", "never");
  const std::string text = Load(folder).buffer.text;
  EXPECT_EQ(text.find("zero"), 0u);
  EXPECT_NE(text.find("five"), std::string::npos);
  EXPECT_EQ(text.find("old five"), std::string::npos);
  EXPECT_EQ(text.find("never"), std::string::npos);
}

TEST(ScriptLoader, TextModeReadsCrLfAsLfAndStopsAt1A) {
  GameFolder crlf, lf;
  // The literal is split after \x1A because the "a" and "f" of "after" are hex digits and would
  // otherwise be read as part of the escape.
  crlf.WriteBytes("0.txt",
                  "a\r\nb\r\n\x1A"
                  "after");
  lf.WriteBytes("0.txt", "a\nb\n");
  EXPECT_EQ(Load(crlf).buffer.text, Load(lf).buffer.text);
}

TEST(ScriptLoader, ScrambledFilesOnlyWithoutPlainOnes) {
  const std::string plain = "*define\ngame\n";
  std::string zat = plain, dat = plain;
  // XOR with the same key scrambles and unscrambles, so applying it to the plain text here gives
  // bytes the loader turns back. The two file types have separate keys.
  for (char& c : zat) c = static_cast<char>(c ^ kZatScriptKey);
  for (char& c : dat) c = static_cast<char>(c ^ kDatScriptKey);
  {
    GameFolder folder;
    folder.WriteBytes("korvtext.zat", zat);
    // The .dat content is rubbish on purpose: the expected text can only come out if the .zat file
    // is taken first.
    folder.WriteBytes("korvtext.dat", "garbage");
    const LoadedScript loaded = Load(folder);
    // A scrambled file is one block and gets a single line end, not one for each of a hundred
    // numbers. No file ends are known, so fileEnd[99] holds 0xFFFFFF, beyond this short text.
    EXPECT_EQ(loaded.buffer.text, plain + "\n");
    EXPECT_FALSE(loaded.buffer.fromPlainFiles);
    EXPECT_EQ(loaded.buffer.fileEnd[99], 0xFFFFFF);
  }
  {
    GameFolder folder;
    // The mixed-case name must still be found as korvtext.dat.
    folder.WriteBytes("KorvText.DAT", dat);
    EXPECT_EQ(Load(folder).buffer.text, plain + "\n");
  }
  {
    GameFolder folder;
    folder.WriteBytes("0.txt", "plain");
    folder.WriteBytes("korvtext.dat", dat);
    EXPECT_TRUE(Load(folder).buffer.fromPlainFiles);
  }
}

struct HeaderCase {
  const char* firstLine;
  int width, height, border;
};

TEST(ScriptLoader, HeaderSetsScreenSizeAndBorder) {
  // 640 by 480 with a border of 200 is what remains when nothing is recognised, as with the space
  // in "; mode800". A bare ";value" gives border 0, while ";mode640,value10" leaves the border at
  // 200.
  const HeaderCase cases[] = {
      {";mode800", 800, 600, 200},          {";mode400", 400, 300, 200},
      {";mode320,value300", 320, 240, 300}, {";value500", 640, 480, 500},
      {";mode800,value500", 800, 600, 500}, {";value", 640, 480, 0},
      {";mode640,value10", 640, 480, 200},  {"; mode800", 640, 480, 200},
  };
  for (const HeaderCase& c : cases) {
    GameFolder folder;
    folder.WriteBytes("0.txt", std::string(c.firstLine) + "\n");
    const LoadedScript loaded = Load(folder);
    EXPECT_EQ(loaded.startup.screenWidth, c.width) << c.firstLine;
    EXPECT_EQ(loaded.startup.screenHeight, c.height) << c.firstLine;
    EXPECT_EQ(loaded.startup.globalBorder, c.border) << c.firstLine;
  }
  GameFolder secondLine;
  // The same header one line further down has no effect, since only the first line of the text
  // counts.
  secondLine.WriteBytes("0.txt", "\n;mode800\n");
  EXPECT_EQ(Load(secondLine).startup.screenWidth, 640);
}

TEST(ScriptLoader, ErrorLocationNamesFileAndLine) {
  GameFolder folder;
  folder.WriteBytes("0.txt", "*define\ngame\n");
  folder.WriteBytes("1.txt", "*start\n");
  folder.WriteBytes("2.txt", ";1\n;2\n;3\n;4\nbad 1\n");
  const GameResult result = RunGameIn(folder);
  EXPECT_NE(result.transcript.find("at: 2.txt line:5\n"), std::string::npos) << result.transcript;

  GameFolder twoDigit;
  twoDigit.WriteBytes("00.txt", "*define\ngame\n*start\n;x\nbad\n");
  EXPECT_NE(RunGameIn(twoDigit).transcript.find("at: 00.txt line:5\n"), std::string::npos);
}

TEST(ScriptLoader, ErrorExcerptMarksTheFaultyLine) {
  GameFolder folder;
  folder.WriteBytes("0.txt", "*define\ngame\n*start\n;one\n;two\nbad 1\n");
  HeadlessOptions options;
  options.gameDir = folder.path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  LoadScript(*engine);
  // The cursor stands just behind "bad", as if the command word had been read. The excerpt stops
  // there, so the argument " 1" is not in it, and only the two lines before the faulty one are
  // shown.
  const std::int32_t cursor = static_cast<std::int32_t>(engine->script.buffer.text.find("bad") + 3);
  const ScriptErrorReport report =
      LocateScriptError(engine->script.buffer, cursor, engine->platform.files);
  EXPECT_EQ(report.location, "0.txt line:6");
  EXPECT_EQ(report.excerpt, "\n|;one\n|;two\n>bad");
}

// Files saved as UTF-8 with the byte order mark read as code page 936; others byte for byte.
TEST(ScriptLoader, Utf8FilesWithTheMarkBecomeCodePage936) {
  const std::string utf8 = "*define\r\ngame\r\n*start\r\n门开了。\\\r\nend\r\n";
  const std::string cp936 = "*define\ngame\n*start\n\xC3\xC5\xBF\xAA\xC1\xCB\xA1\xA3\\\nend\n";
  GameFolder marked, plain, unmarked;
  marked.WriteBytes("0.txt", "\xEF\xBB\xBF" + utf8);
  plain.WriteBytes("0.txt", cp936);
  unmarked.WriteBytes("0.txt", utf8);  // no mark: taken as it is
  EXPECT_EQ(Load(marked).buffer.text, Load(plain).buffer.text);
  // Without the mark only the line ends change. The hundred line ends are those added after the
  // numbered files.
  EXPECT_EQ(Load(unmarked).buffer.text, ToTextMode(utf8) + std::string(100, '\n'));

  // The mark goes in before the XOR, so the loader can see it only after unscrambling.
  std::string zat = "\xEF\xBB\xBF" + std::string("*define\ngame\n");
  for (char& c : zat) c = static_cast<char>(c ^ kZatScriptKey);
  GameFolder scrambled;
  scrambled.WriteBytes("korvtext.zat", zat);
  EXPECT_EQ(Load(scrambled).buffer.text, "*define\ngame\n\n");
}

TEST(ScriptLoader, Utf8CharacterOutsideTheCodePageStopsWithItsPlace) {
  struct Case {
    const char* bytes;
    const char* message;
  };
  const Case cases[] = {
      // "😀" has no code page 936 form: line 4, after three characters
      {"*define\ngame\n*start\n门开\xF0\x9F\x98\x80\\\nend\n", "0.txt第4行第3个字符"},
      {"*define\r\ngame\r\n\xFF\n", "0.txt第3行第1个字符"},  // not UTF-8 at all
  };
  // Each case gets the mark, because unmarked bytes are not converted and could not fail this way.
  // The place is counted in characters: 门 and 开 take six bytes, yet the next character is number
  // 3.
  for (const Case& c : cases) {
    GameFolder folder;
    folder.WriteBytes("0.txt", std::string("\xEF\xBB\xBF") + c.bytes);
    const GameResult result = RunGameIn(folder);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.transcript.find(std::string("error: 启动错误: 剧本档案") + c.message +
                                     "无法转换为代码页936。"),
              std::string::npos)
        << result.transcript;
  }
}

}  // namespace
}  // namespace korv::test
