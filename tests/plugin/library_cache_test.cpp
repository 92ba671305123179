// Finding libraries by the Windows names scripts give them, through the one cache.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/dynamic_library.h"
#include "plugin/plugin_cache.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Puts copies of the test plug-in or junk files into a game folder and looks up an entry point
// through the engine's cache. A name asked for the first time takes the next free slot and keeps
// its outcome, found or not, so the order of Install and Finds decides what a test sees. Both
// writers refresh the file list, so a miss that persists after Install comes from the cache.
class LibraryCache : public testing::Test, public ScriptFixture {
 protected:
  // The test plug-in copied into the game folder under `name`.
  void Install(const std::string& name) {
    fs::copy_file(EnginePluginFolder() / "korvtest.so", nullPlatform().gameFolder() / name,
                  fs::copy_options::overwrite_existing);
    nullPlatform().files().Refresh();
  }
  void WriteJunk(const std::string& name) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before Refresh.
    std::ofstream(nullPlatform().gameFolder() / name) << "MZ not a Linux library";
    nullPlatform().files().Refresh();
  }
  bool Finds(const std::string& library) {
    return FindPluginEntry(engine(), library, "KorvPlugInMain") != nullptr;
  }
  const PluginLibraryCache::Slot& slot(int n) { return engine().plugins.libraries.slots[n]; }
};

TEST(PluginNames, CandidatesInOrder) {
  EXPECT_EQ(PluginFileCandidates("snow.dll"),
            (std::vector<std::string>{"snow.dll", "snow.so", "libsnow.so"}));
  // The folder part stays in front, and lib goes before the file name alone.
  EXPECT_EQ(PluginFileCandidates("sub\\Fx.SPI"),
            (std::vector<std::string>{"sub\\Fx.SPI", "sub\\Fx.so", "sub\\libFx.so"}));
  EXPECT_EQ(PluginFileCandidates("plain"),
            (std::vector<std::string>{"plain", "plain.so", "libplain.so"}));
  // The name as written and its .so form are the same here, so it is listed once.
  EXPECT_EQ(PluginFileCandidates("x.so"), (std::vector<std::string>{"x.so", "libx.so"}));
  EXPECT_TRUE(PluginFileCandidates("dir\\").empty());
}

TEST_F(LibraryCache, WindowsNamesFindTheLinuxBuildInAnyLetterCase) {
  Install("Snow.SO");
  Install("libClip.so");
  Install("x.spi");
  EXPECT_TRUE(Finds("snow.dll"));
  EXPECT_TRUE(Finds("CLIP.DLL"));
  EXPECT_TRUE(Finds("x.spi"));  // the name as written
  EXPECT_FALSE(Finds("absent.dll"));
}

TEST_F(LibraryCache, AWindowsBinaryGivesWayToTheLinuxBuildBesideIt) {
  // both.dll is tried first and fails to load, so the search must go on to both.so.
  WriteJunk("both.dll");
  Install("both.so");
  WriteJunk("only.dll");
  EXPECT_TRUE(Finds("both.dll"));
  EXPECT_FALSE(Finds("only.dll"));  // as a library that cannot be loaded
}

TEST_F(LibraryCache, TheEnginesOwnFolderComesSecond) {
  EXPECT_NE(FindPluginEntry(engine(), "OGGDEC.DLL", "OggOpen"), nullptr);
  EXPECT_NE(FindPluginEntry(engine(), "korvtest.dll", "KorvPlugInMain"), nullptr);
}

TEST_F(LibraryCache, NamesAreKeptByteForByteAndFailuresRemembered) {
  EXPECT_FALSE(Finds("late.dll"));
  Install("late.so");
  EXPECT_FALSE(Finds("late.dll"));  // not retried
  EXPECT_EQ(slot(0).name, "late.dll");
  EXPECT_EQ(slot(0).library, nullptr);
  EXPECT_TRUE(Finds("Late.dll"));  // another name: loaded in its own slot
  EXPECT_TRUE(Finds("LATE.dll"));
  EXPECT_EQ(slot(1).name, "Late.dll");
  EXPECT_EQ(slot(2).name, "LATE.dll");
  EXPECT_NE(slot(2).library, nullptr);
  EXPECT_TRUE(slot(3).name.empty());
  EXPECT_FALSE(Finds(""));
  EXPECT_TRUE(slot(3).name.empty());
}

TEST_F(LibraryCache, AFull256SlotsFindNothingNew) {
  Install("late.so");
  // The 255 misses fill slots 0 to 254, since a failed name keeps its slot too.
  for (int i = 0; i < 255; ++i) Finds("n" + std::to_string(i) + ".dll");
  EXPECT_TRUE(Finds("late.dll"));  // the 256th slot
  EXPECT_TRUE(Finds("n0.dll") == false);
  // This library is in the engine's own folder and would load; only the lack of a slot stops it.
  EXPECT_FALSE(Finds("korvtest.dll"));  // no slot left for it
  EXPECT_TRUE(Finds("late.dll"));       // found ones stay found
}

}  // namespace
}  // namespace korv::test
