// The Ogg player library route: when a game ships the library, music and effects go to its
// channels (99 for music); a file it refuses stays on the engine's own routes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/channels.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

// What the fake library was asked, one call a line.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
bool& Accepts() {
  static bool accepts = true;
  return accepts;
}

unsigned char FakeOpen(int channel, const char* path, int offset, int length) {
  const std::string file = std::filesystem::path(path).filename().string();
  Calls().push_back("Open " + std::to_string(channel) + " " + file + " " + std::to_string(offset) +
                    " " + std::to_string(length));
  return Accepts() ? 1 : 0;
}
void FakePlay(int channel, int loop) {
  Calls().push_back("Play " + std::to_string(channel) + " " + std::to_string(loop));
}
void FakeClose(int channel) { Calls().push_back("Close " + std::to_string(channel)); }
void FakeVolume(int channel, int level) {
  Calls().push_back("Volume " + std::to_string(channel) + " " + std::to_string(level));
}
unsigned char FakeIsPlaying(int) { return 1; }

void UseFakeLibrary(Engine& engine) {
  Calls().clear();
  Accepts() = true;
  SoundLibraries& libraries = engine.sound.libraries;
  libraries.looked = true;
  libraries.player.loaded = true;
  libraries.player.open = FakeOpen;
  libraries.player.play = FakePlay;
  libraries.player.close = FakeClose;
  libraries.player.volume = FakeVolume;
  libraries.player.isPlaying = FakeIsPlaying;
}

TEST(OggPlayer, MusicAndEffectsGoToTheLibraryChannels) {
  AudioFixture f;
  f.Write("bgm/a.ogg", "x");
  f.Write("se/b.ogg", "x");
  UseFakeLibrary(f.engine());
  f.Run("bgmvol 60");
  f.Run(R"(bgm "bgm\a.ogg")");
  f.Run("sevol 80");
  f.Run(R"(dwaveloop 7,"se\b.ogg")");
  EXPECT_TRUE(IsChannelPlaying(f.engine(), 7));
  f.Run("chvol 7,50");
  f.Run("bgmstop");
  f.Run("dwavestop 7");
  const std::vector<std::string> expected = {"Open 99 a.ogg 0 0", "Volume 99 -1000", "Play 99 1",
                                             "Open 7 b.ogg 0 0",  "Volume 7 -500",   "Play 7 1",
                                             "Volume 7 -1250",    "Close 99",        "Close 7"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(f.engine().sound.musicRoute, MusicRoute::kNone);
}

TEST(OggPlayer, ARefusedFileStaysOnTheEnginesRoute) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(10000, 100));
  UseFakeLibrary(f.engine());
  Accepts() = false;
  f.Run(R"(dwave 1,"a.wav")");
  EXPECT_TRUE(f.engine().sound.buffers.slots[1].exists);
  EXPECT_FALSE(f.engine().sound.toLibrary[1]);
  // Neither plain nor archived: missing, though the library is there.
  EXPECT_EQ(f.RunForError(R"(bgm "none.ogg")"), "读取错误: 无法开启档案none.ogg。");
}

}  // namespace
}  // namespace korv::test
