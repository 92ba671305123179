// ExtractResource: KPA entries by kind, the second archive format, the plug-in route, and
// names that would leave the temporary folder.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "archive/archive_commands.h"
#include "archive/archive_fixture.h"
#include "support/read_file.h"

namespace korv::test {
namespace {

using korv::test::ReadFile;

// Extracts entries to files in the temporary folder and checks the path, the contents and the
// refusals. Most tests write an archive, set the archive settings directly or through script
// commands, and then call ExtractResource. The result is a path when the entry was written out and
// empty when it is missing or refused, while a picture entry raises a script error instead. The
// last test covers only the commands that change those settings.
class Extract : public ArchiveFixture {};

TEST_F(Extract, EntriesByKindLandInTheTemporaryFolder) {
  const std::string text = "text text text text, packed";
  PackedEntry odd = Stored("odd.dat", "zzz");
  // None of the entry builders makes kind 7. Such an entry still gives a path, but to an empty
  // file.
  odd.kind = 7;
  WriteKpa("arc.kpa",
           {Stored("sub\\plain.txt", "plain"), Lzss("sub\\PACKED.txt", text), odd,
            Spb("pic.bmp", Pattern(3, 3))},
           2);
  settings().enabled = true;
  settings().twoLeadingBytes = true;
  BuildArchiveIndex(engine());  // the capitals of the stored name need the index
  const auto folder = nullPlatform().files().TempFolder();
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
  };
  // Requests mix slashes and letter case, yet the file is named by the last part in small letters:
  // SUB\packed.txt, stored as sub\PACKED.txt, becomes packed.txt.
  for (const Case& c :
       {Case{"sub/plain.txt", "plain.txt", "plain"}, Case{"SUB\\packed.txt", "packed.txt", text},
        Case{"odd.dat", "odd.dat", ""}}) {
    const auto path = ExtractResource(engine(), c.name);
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, folder / c.file);
    EXPECT_EQ(ReadFile(*path), c.bytes) << c.name;
  }
  EXPECT_EQ(CatchScriptError([&] { ExtractResource(engine(), "pic.bmp"); }),
            Fault("错误", "没有开启pic.bmp。"));
  EXPECT_FALSE(ExtractResource(engine(), "missing.txt"));
}

TEST_F(Extract, NamesThatWouldLeaveTheFolderAreRefused) {
  // These three names are really in the archive, so they cannot fail merely for being absent. The
  // last part of each is either .. or empty.
  WriteKpa("arc.kpa", {Stored("..", "x"), Stored("a\\..", "x"), Stored("dir\\", "x")});
  settings().enabled = true;
  for (const char* name : {"..", "a/..", "dir\\", "", "."})
    EXPECT_FALSE(ExtractResource(engine(), name)) << name;
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(nullPlatform().gameFolder() / "x", ec));
}

TEST_F(Extract, SecondFormatThroughItsPluginName) {
  Write("data/pack.vex",
        BuildSimpleArchive({Stored("voice\\one.wav", "ONE"), Stored("two.txt", "TWO")}));
  // The part before the bar is the archive and the part after it the plug-in. No such library is
  // written here, so the plug-in's name is enough to select the reader.
  SetScript("\"data\\pack.vex|plug\\VexUnArc.dll\"");
  ASSERT_EQ(CatchScriptError([&] { cmd_arc(engine()); }), CaughtError{});
  ASSERT_EQ(settings().plugins.size(), 1u);
  EXPECT_EQ(settings().plugins[0], "data\\pack.vex|plug\\vexunarc.dll");
  const auto path = ExtractResource(engine(), "Voice/One.wav");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "one.wav");
  EXPECT_EQ(ReadFile(*path), "ONE");
  EXPECT_FALSE(ExtractResource(engine(), "three.txt"));
  // A cut index is the same as a missing entry.
  Write("data/pack.vex", BuildSimpleArchive({Stored("voice\\one.wav", "ONE")}).substr(0, 12));
  EXPECT_FALSE(ExtractResource(engine(), "voice/one.wav"));
}

// A real shared object built for the test from C source; skipped without a compiler.
TEST_F(Extract, ArchivePluginRoute) {
  const auto folder = nullPlatform().gameFolder();
  {
    std::ofstream source(folder / "arcplug.c");
    // GetFileInfo puts a position at byte 8 of info and GetFile writes the position it receives
    // into inside.txt, so the text "from position 42" shows that the first call's result reached
    // the second. GetFile appends the file name directly to dest, which must therefore end in a
    // separator.
    source << R"(#include <stdint.h>
#include <stdio.h>
#include <string.h>
int32_t GetFileInfo(const char* archive, int32_t length, const char* name, uint32_t flag,
                    void* info) {
  (void)archive; (void)length; (void)flag;
  unsigned position = strcmp(name, "inside.txt") == 0 ? 42 : strcmp(name, "zero.txt") == 0 ? 0 : 7;
  if (strcmp(name, "absent.txt") == 0) return 1;
  memcpy((char*)info + 8, &position, 4);
  return 0;
}
int32_t GetFile(const char* archive, int32_t position, const char* dest, uint32_t flag, void* p,
                int32_t u) {
  (void)archive; (void)flag; (void)p; (void)u;
  char path[4096];
  snprintf(path, sizeof path, "%sinside.txt", dest);
  FILE* f = fopen(path, "wb");
  if (!f) return 1;
  fprintf(f, "from position %d", (int)position);
  fclose(f);
  return 0;
}
)";
  }
  const std::string command = "cc -shared -fPIC -o '" + (folder / "arcplug.so").string() + "' '" +
                              (folder / "arcplug.c").string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no C compiler";
  // The stream and the compiler made these files without going through Write, so the listing is
  // refreshed here.
  nullPlatform().files().Refresh();
  // The first pair names a library that does not exist, so success depends on the search going on
  // to the second.
  settings().plugins = {"any.arc|missing.dll", "game.arc|arcplug.dll"};
  const auto path = ExtractResource(engine(), "inside.txt");
  ASSERT_TRUE(path);
  EXPECT_EQ(ReadFile(*path), "from position 42");
  EXPECT_FALSE(ExtractResource(engine(), "zero.txt"));    // position 0: not there
  EXPECT_FALSE(ExtractResource(engine(), "absent.txt"));  // nonzero result
  // The library was loaded once and stays; the failed name is not retried either.
  EXPECT_EQ(engine().plugins.libraries.slots[0].name, "missing.dll");
  EXPECT_EQ(engine().plugins.libraries.slots[0].library, nullptr);
  EXPECT_EQ(engine().plugins.libraries.slots[1].name, "arcplug.dll");
  EXPECT_NE(engine().plugins.libraries.slots[1].library, nullptr);
  EXPECT_TRUE(engine().plugins.libraries.slots[2].name.empty());
}

TEST_F(Extract, SettingCommands) {
  // The script text is "pack\" in quotes, and the closing backslash is dropped from the stored
  // folder.
  SetScript("\"pack\\\"");
  cmd_kpadir(engine());
  EXPECT_EQ(settings().folder, "pack");
  SetScript("");
  cmd_kp2(engine());
  EXPECT_TRUE(settings().enabled);
  EXPECT_EQ(settings().Skip(), 1);
  cmd_kp3(engine());
  EXPECT_EQ(settings().Skip(), 3);
  // Fifty pairs are accepted although they are identical, and the next one is refused, so repeats
  // count towards the limit.
  for (int i = 0; i < 50; ++i) {
    SetScript("\"A.ARC|B.DLL\"");
    cmd_arc(engine());
  }
  EXPECT_EQ(settings().plugins.back(), "a.arc|b.dll");
  SetScript("\"x|y\"");
  EXPECT_EQ(CatchScriptError([&] { cmd_arc(engine()); }), Fault("错误", "SPI设定太多。"));
  ResetArchiveSettings(engine());
  EXPECT_TRUE(settings().plugins.empty());
  EXPECT_TRUE(settings().folder.empty());
}

}  // namespace
}  // namespace korv::test
