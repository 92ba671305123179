// The sound commands over the headless mixer: transcript records, and the mixed samples
// where levels, loops, fades and ducking matter.
#include "audio/channels.h"

#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace korv::test {
namespace {

// LeftAt answers -32768 for a frame it does not hold, so reading exactly this level means the
// frame was mixed. Two such tones at full level would add up to 20000, so one sample also tells
// how many are heard.
constexpr std::int16_t kTone = 10000;

// Plain substring search: a part that holds several records joined by newlines also checks that
// they follow one another with nothing in between.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Effects, DwavePlaysOnceAtTheEffectLevel) {
  AudioFixture f;
  f.Write("se/hit.wav", MakeLevelWav(kTone, 200));
  f.Run("sevol 60");
  f.Run(R"(dwave 3,"se\hit.wav")");
  // Nothing sleeps between the command and this reading, so the offsets below count from the
  // sound's start. The Sleep must reach past the last offset read, or LeftAt has no frame to give.
  const int start = f.MixedMs();
  EXPECT_TRUE(IsChannelPlaying(f.engine(), 3));
  f.Sleep(300);
  // sevol 60 is an attenuation of 40, that is -1000 hundredths of a decibel: 10000 * 10^-0.5 gives
  // 3162.
  EXPECT_EQ(f.LeftAt(start + 100), Scaled(kTone, 40));
  EXPECT_EQ(f.LeftAt(start + 250), 0);
  EXPECT_FALSE(IsChannelPlaying(f.engine(), 3));
  EXPECT_FALSE(f.engine().sound.buffers.slots[3].exists);  // released once found ended
  EXPECT_TRUE(Has(f.transcript(), "sound: 3 se\\hit.wav once\n")) << f.transcript();
}

TEST(Effects, LevelsFollowTheAttenuationInHundredthsOfADecibel) {
  struct Case {
    int volume;
  } cases[] = {{100}, {80}, {50}, {1}, {0}};
  // Volume 80 gives 10000 * 10^-0.25 = 5623 and volume 1 gives 579. Volume 0 must be fully silent,
  // a special case in Scaled, since the plain formula would leave 562.
  for (const Case& c : cases) {
    AudioFixture f;
    f.Write("a.wav", MakeLevelWav(kTone, 100));
    f.Run("sevol " + std::to_string(c.volume));
    f.Run(R"(dwave 1,"a.wav")");
    const int start = f.MixedMs();
    f.Sleep(50);
    EXPECT_EQ(f.LeftAt(start + 20), Scaled(kTone, 100 - c.volume)) << c.volume;
  }
}

TEST(Effects, VoiceVolumeIsChannelZeroOnly) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 500));
  f.Run(R"(dwave 0,"a.wav")");
  f.Run(R"(dwave 1,"a.wav")");
  f.Run("voicevol 0");
  const int start = f.MixedMs();
  f.Sleep(50);
  EXPECT_EQ(f.LeftAt(start + 20), kTone);  // channel 1 alone
  f.Run("sevol 0");
  // The file lasts 500 ms and about 50 have passed, so the silence read next comes from the volume
  // and not from the sound's end.
  const int later = f.MixedMs();
  f.Sleep(50);
  EXPECT_EQ(f.LeftAt(later + 20), 0);
  int got = -1;
  f.Run("getvoicevol %5");
  got = f.engine().vars.num[5];
  EXPECT_EQ(got, 0);
}

TEST(Effects, ChvolStopsOnMinusOneAndSilencesOnZero) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 1000));
  f.Run(R"(dwave 5,"a.wav")");
  f.Run(R"(dwave 6,"a.wav")");
  // Minus one releases the buffer, while zero keeps it and only mutes it. Both sounds last 1000
  // ms, so the silence at 20 ms cannot be a natural end.
  f.Run("chvol 5,-1");
  f.Run("chvol 6,0");
  EXPECT_FALSE(f.engine().sound.buffers.slots[5].exists);
  EXPECT_TRUE(f.engine().sound.buffers.slots[6].exists);
  const int start = f.MixedMs();
  f.Sleep(50);
  EXPECT_EQ(f.LeftAt(start + 20), 0);
  EXPECT_TRUE(Has(f.transcript(), "sound-stop: 5\n"));
}

TEST(Effects, LoopsLoadAndPlay) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 100));
  f.Run(R"(dwaveloop 2,"a.wav")");
  const int start = f.MixedMs();
  f.Sleep(450);
  EXPECT_EQ(f.LeftAt(start + 420), kTone);        // still going after four lengths
  EXPECT_FALSE(IsChannelPlaying(f.engine(), 2));  // looping sounds are not waited for
  // Stopped first, because a loop still sounding on channel 2 would hide whether channel 4 is
  // silent after its load.
  f.Run("dwavestop 2");
  f.Run(R"(dwaveload 4,"a.wav")");
  const int loaded = f.MixedMs();
  f.Sleep(30);
  EXPECT_EQ(f.LeftAt(loaded + 10), 0);  // loaded, not started
  f.Run("dwaveplay 4");
  const int played = f.MixedMs();
  f.Sleep(30);
  EXPECT_EQ(f.LeftAt(played + 10), kTone);
  const std::string t = f.transcript();
  EXPECT_TRUE(Has(t, "sound: 2 a.wav loop\nsound-stop: 2\nsound: 4 a.wav once\n")) << t;
}

TEST(Effects, StopAllSoundStopsOnlyLoopingEffects) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 1000));
  f.Run(R"(dwaveloop 1,"a.wav")");
  f.Run(R"(dwave 2,"a.wav")");
  StopAllSound(f.engine(), true);
  EXPECT_FALSE(f.engine().sound.buffers.slots[1].exists);
  EXPECT_TRUE(f.engine().sound.buffers.slots[2].exists);
}

TEST(Effects, MissingFilesAndTheirSuppression) {
  {
    AudioFixture f;
    EXPECT_EQ(f.RunForError(R"(dwave 1,"none.wav")"), "读取错误: 无法开启档案none.wav。");
  }
  {
    AudioFixture f;
    f.engine().sound.settings.noMissingEffectError = true;  // nodv
    EXPECT_EQ(f.RunForError(R"(dwave 1,"none.wav")"), "");
    // The setting spares dwave, but wave still reports the missing file.
    EXPECT_EQ(f.RunForError(R"(wave "none.wav")"), "读取错误: 无法开启档案none.wav。");
  }
  {
    AudioFixture f;
    f.engine().images.settings.noLoadError = true;
    EXPECT_EQ(f.RunForError(R"(dwave 1,"none.wav")"), "");
    EXPECT_EQ(f.RunForError(R"(bgmonce "none.ogg")"), "");
    EXPECT_EQ(f.engine().sound.musicRoute, MusicRoute::kNone);
  }
}

TEST(Effects, DamagedFilesPlayNothingAndNeverStop) {
  AudioFixture f;
  // Thirty bytes end inside the format chunk, whose 16-byte body starts at byte 20, so no data
  // chunk is left. empty.wav has no header at all, and zero.wav has a full 44-byte header with a
  // data size of 0.
  f.Write("cut.wav", MakeLevelWav(kTone, 100).substr(0, 30));
  f.Write("empty.wav", "");
  f.Write("zero.wav", MakeWav({}));
  for (const char* name : {"cut.wav", "empty.wav", "zero.wav"}) {
    EXPECT_EQ(f.RunForError(std::string("dwave 1,\"") + name + "\""), "") << name;
    f.Sleep(10);
    EXPECT_FALSE(IsChannelPlaying(f.engine(), 1)) << name;
  }
}

TEST(Effects, SkipModeSuppressesUnlessWaveDemo) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 100));
  f.engine().waits.skipMode = true;
  f.Run(R"(dwave 1,"a.wav")");
  EXPECT_FALSE(f.engine().sound.buffers.slots[1].exists);
  f.engine().sound.settings.waveDemo = true;
  f.Run(R"(dwave 1,"a.wav")");
  EXPECT_TRUE(f.engine().sound.buffers.slots[1].exists);
}

TEST(Effects, ChannelsOutsideTheTableAreIgnored) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 100));
  // The numbers lie on both sides of the range: below zero, at 50, where loopbgm's own records
  // start, and far above. Each statement must pass without a fault.
  for (const char* statement : {R"(dwave 50,"a.wav")", R"(dwave -1,"a.wav")", "chvol 99,3",
                                "dwavestop 1000", "dwaveplay -5"})
    EXPECT_EQ(f.RunForError(statement), "") << statement;
}

TEST(Volumes, RangeErrorsAndGetters) {
  AudioFixture f;
  for (const char* statement : {"voicevol 101", "sevol -1", "bgmvol 150", "mp3vol -3"})
    EXPECT_EQ(f.RunForError(statement), "错误: 音量大小为０～１００。") << statement;
  // The music level is kept as an attenuation: 70 is stored as 100 - 70 = 30. Both music getters
  // read it back as 70, though only bgmvol set it. The 30 in variable 3 is the effect loudness and
  // has nothing to do with the stored 30.
  f.Run("bgmvol 70");
  f.Run("getbgmvol %1");
  f.Run("getmp3vol %2");
  f.Run("sevol 30");
  f.Run("getsevol %3");
  EXPECT_EQ(f.engine().vars.num[1], 70);
  EXPECT_EQ(f.engine().vars.num[2], 70);
  EXPECT_EQ(f.engine().vars.num[3], 30);
  EXPECT_EQ(f.engine().sound.savedMusicAttenuation, 30);
  struct Case {
    const char* statement;
    const char* fault;
  } faults[] = {
      {"getcdvol 3", "语法错误: getcdvol的第一自变量为数字变量。"},
      {"getvoicevol $1", "语法错误: getvoicevol的第一自变量为数字变量。"},
      {"getsevol 1", "语法错误: getsevol的第一自变量为数字变量。"},
      {"getbgmvol 1", "语法错误: getbgmvol的第一自变量为数字变量。"},
      {"getmp3vol 1", "语法错误: getbgmvol的第一自变量为数字变量。"},
  };
  for (const Case& c : faults) EXPECT_EQ(f.RunForError(c.statement), c.fault) << c.statement;
}

TEST(Wave, PlaysLoopsAndStops) {
  AudioFixture f;
  f.Write("w.wav", MakeLevelWav(kTone, 100));
  f.Run(R"(waveloop "w.wav")");
  const int start = f.MixedMs();
  f.Sleep(350);
  EXPECT_EQ(f.LeftAt(start + 330), kTone);
  EXPECT_FALSE(IsWavePlaying(f.engine()));  // a looping wave is not waited for
  f.Run("wavestop");
  f.Run(R"(wave "w.wav")");
  EXPECT_TRUE(IsWavePlaying(f.engine()));
  f.Sleep(150);
  EXPECT_FALSE(IsWavePlaying(f.engine()));
  EXPECT_TRUE(
      Has(f.transcript(), "sound: wave w.wav loop\nsound-stop: wave\nsound: wave w.wav once\n"))
      << f.transcript();
}

TEST(Wave, VoiceShorthandsPlayAndAClickStopsOnlyTheVoice) {
  AudioFixture f;
  f.Write("voice/001.wav", MakeLevelWav(kTone, 1000));
  f.Run("v001");
  EXPECT_TRUE(f.engine().sound.waveIsVoice);
  EXPECT_TRUE(IsWavePlaying(f.engine()));
  // A click cuts the wave off only while it counts as a voice. The plain wave command below plays
  // the very same file and survives a click, so the command decides, not the folder.
  OnLeftClick(f.engine());
  EXPECT_FALSE(IsWavePlaying(f.engine()));
  f.Run(R"(wave "voice\001.wav")");
  OnLeftClick(f.engine());
  EXPECT_TRUE(IsWavePlaying(f.engine()));
  f.Run("DV001");
  EXPECT_TRUE(IsChannelPlaying(f.engine(), 0));
  const std::string t = f.transcript();
  EXPECT_TRUE(Has(t, "sound: wave voice\\001.wav once\nsound-stop: wave\n")) << t;
  EXPECT_TRUE(Has(t, "sound: 0 voice\\001.wav once\n")) << t;
  // mv adds the voice folder and the .mp3 ending to the name, and musicIsVoice is true even though
  // the file could not be opened.
  EXPECT_EQ(f.RunForError("mvnothing"), "读取错误: 无法开启档案voice\\nothing.mp3。");
  EXPECT_TRUE(f.engine().sound.musicIsVoice);
}

TEST(Music, PlaysOnTheMediaRouteAtTheMusicLevel) {
  AudioFixture f;
  f.Write("bgm/a.wav", MakeLevelWav(kTone, 100));
  f.Run("bgmvol 80");
  f.Run(R"(bgm "bgm\a.wav")");
  EXPECT_EQ(f.engine().sound.musicRoute, MusicRoute::kMedia);
  EXPECT_TRUE(f.engine().sound.musicSave);
  const int start = f.MixedMs();
  f.Sleep(250);
  EXPECT_EQ(f.LeftAt(start + 20), Scaled(kTone, 20));
  EXPECT_EQ(f.LeftAt(start + 220), Scaled(kTone, 20));  // looping
  f.Run(R"(bgmonce "")");                               // empty: stops
  EXPECT_EQ(f.engine().sound.musicRoute, MusicRoute::kNone);
  EXPECT_FALSE(f.engine().sound.musicSave);
  EXPECT_TRUE(Has(f.transcript(), "sound: music bgm\\a.wav loop\nsound-stop: music\n"));
}

TEST(Music, FadeOutBlocksForItsTimeAndFadeInRises) {
  AudioFixture f;
  f.Write("a.wav", MakeLevelWav(kTone, 5000));
  f.Run("bgmfadein 1000");
  f.Run(R"(bgm "a.wav")");
  const int start = f.MixedMs() - 1000;  // the fade-in blocked for its time
  EXPECT_LT(f.LeftAt(start + 100), f.LeftAt(start + 900));
  EXPECT_LT(f.LeftAt(start + 900), kTone + 1);
  f.Sleep(20);
  EXPECT_EQ(f.LeftAt(start + 1010), kTone);
  // This only sets the length; the fade itself runs inside bgmstop, which holds the script until
  // it is done. The clock is therefore read on both sides of bgmstop.
  f.Run("bgmfadeout 500");
  const int before = f.MixedMs();
  f.Run("bgmstop");
  const int after = f.MixedMs();
  EXPECT_GE(after - before, 490);
  EXPECT_LE(after - before, 520);
  EXPECT_LT(f.LeftAt(before + 400), f.LeftAt(before + 50));
  // In skip mode the fade takes an eighth of its time.
  f.Run("bgmfadeout 4000");
  f.Run(R"(bgm "a.wav")");
  // Set after the music has started and before the clock is read, so the span measured holds the
  // fade-out alone: 4000 / 8 = 500 ms, give or take 10.
  f.engine().waits.skipMode = true;
  const int skipBefore = f.MixedMs();
  f.Run("bgmstop");
  EXPECT_GE(f.MixedMs() - skipBefore, 4000 / 8 - 10);
  EXPECT_LE(f.MixedMs() - skipBefore, 4000 / 8 + 10);
  EXPECT_EQ(f.engine().sound.settings.musicAttenuation, 0);  // put back after the fade
}

TEST(LoopMusic, TheIntroGivesWayToTheLoopPart) {
  AudioFixture f;
  f.Write("intro.wav", MakeLevelWav(1000, 100));
  f.Write("loop.wav", MakeLevelWav(2000, 50));
  f.Run(R"(loopbgm "intro.wav","loop.wav")");
  const int start = f.MixedMs();
  f.Sleep(400);
  EXPECT_EQ(f.LeftAt(start + 50), 1000);
  EXPECT_EQ(f.engine().sound.loopMusicState, 2);
  // The switch comes within one 5 ms pass of the intro's end.
  int firstLoop = -1;
  for (int ms = 100; ms < 120; ++ms)
    if (f.LeftAt(start + ms) == 2000) {
      firstLoop = ms;
      break;
    }
  // firstLoop stays -1 when no sample in the range reads 2000, so this bound also fails if the
  // switch came too late or never.
  EXPECT_GE(firstLoop, 100);
  EXPECT_LE(firstLoop, 106);
  EXPECT_EQ(f.LeftAt(start + 390), 2000);  // looping
  f.Run("loopbgmstop");
  EXPECT_EQ(f.engine().sound.loopMusicState, 0);
  const std::string t = f.transcript();
  EXPECT_TRUE(
      Has(t, "sound: 50 intro.wav once\nsound: 51 loop.wav loop\nsound-stop: 50\nsound-stop: 51\n"))
      << t;
}

TEST(Ducking, AVoiceLowersTheMusicToHalfItsSavedLoudness) {
  AudioFixture f;
  f.Write("m.wav", MakeLevelWav(kTone, 100));
  // A silent voice: it lasts 1000 ms but adds nothing to the mix, so the samples show the music's
  // level alone. Intro and loop are the same file, so the switch between them does not change the
  // level.
  f.Write("voice.wav", MakeLevelWav(0, 1000));
  f.Run("bgmvol 80");
  f.Run("bgmdownmode 1");
  f.Run(R"(loopbgm "m.wav","m.wav")");
  f.Run(R"(dwave 0,"voice.wav")");
  const int start = f.MixedMs();
  f.Sleep(800);
  // The saved loudness is 80 and half of it is 40, stored as 100 - 40 = 60; 10000 * 10^-0.75 then
  // gives 1778.
  EXPECT_EQ(f.engine().sound.settings.musicAttenuation, 60);  // loudness 40
  EXPECT_EQ(f.LeftAt(start + 700), Scaled(kTone, 60));
  f.Sleep(1200);  // the voice has ended: back to the saved level
  EXPECT_EQ(f.engine().sound.settings.musicAttenuation, 20);
  EXPECT_EQ(f.LeftAt(start + 1900), Scaled(kTone, 20));
}

TEST(Cd, TrackFilesPlayAndLoopByReplaying) {
  AudioFixture f;
  f.Write("cd/track01.wav", MakeLevelWav(0, 10));
  f.Write("cd/track02.wav", MakeLevelWav(kTone, 60));
  f.Run(R"(play "*3")");  // past the last track: the last one
  EXPECT_TRUE(IsCdPlaying(f.engine()));
  // cdTrack keeps the number asked for, 3, while the transcript names the track really played, *2.
  EXPECT_EQ(f.engine().sound.cdTrack, 3);
  f.Sleep(100);
  EXPECT_FALSE(IsCdPlaying(f.engine()));
  // The track does not loop by itself: once finished it stays silent until enough housekeeping
  // ticks have gone by. Calling them by hand puts the replay at an exact count, and the replay
  // writes a second, identical record.
  for (int tick = 0; tick < 10; ++tick) OnHousekeepingTick(f.engine());
  EXPECT_FALSE(IsCdPlaying(f.engine()));
  OnHousekeepingTick(f.engine());  // the 11th tick replays it
  EXPECT_TRUE(IsCdPlaying(f.engine()));
  f.Run("playstop");
  EXPECT_FALSE(IsCdPlaying(f.engine()));
  // The CD volume reads back unchanged, without the 0 to 100 limit that the other volume commands
  // report.
  f.Run("setcdvol 1000");
  f.Run("getcdvol %7");
  EXPECT_EQ(f.engine().vars.num[7], 1000);
  const std::string t = f.transcript();
  EXPECT_TRUE(Has(t, "sound: cd *2 loop\nsound: cd *2 loop\nsound-stop: cd\n")) << t;
}

TEST(Cd, ADiscOfOneTrackPlaysNothing) {
  AudioFixture f;
  f.Write("cd/track01.wav", MakeLevelWav(kTone, 60));
  // The file is there and is the very track asked for, yet with track01 alone nothing may play.
  f.Run(R"(playonce "*1")");
  EXPECT_FALSE(IsCdPlaying(f.engine()));
}

TEST(NoDevice, EverythingRunsSilent) {
  NullPlatform platform;
  Engine engine(platform.platform());
  // The file exists and is whole, so the silence is due to the missing device and not to a failed
  // read. It is written without the fixture, so the file list has to be refreshed by hand before
  // the first load.
  std::ofstream(platform.gameFolder() / "a.wav", std::ios::binary) << MakeLevelWav(kTone, 100);
  platform.files().Refresh();
  PlayEffect(engine, 1, "a.wav", false);
  PlayWave(engine, "a.wav", true);
  PlayMusic(engine, "a.wav", true);
  PlayLoopMusic(engine, "a.wav", "a.wav");
  EXPECT_FALSE(IsChannelPlaying(engine, 1));
  EXPECT_FALSE(IsWavePlaying(engine));
  OnHousekeepingTick(engine);
  StopAllSound(engine, true);
  ShutDownSound(engine);
}

}  // namespace
}  // namespace korv::test
