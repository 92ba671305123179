// The movie commands one statement at a time over the headless backend, with clips made by
// ffmpeg: playing to the end, clicks, the asynchronous and looping movie, archives, the
// sound in the mixer, bad files and the faults.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/pack.h"
#include "audio/channels.h"
#include "audio/mixer.h"
#include "core/startup.h"
#include "movie/movie.h"
#include "movie/movie_fixture.h"

namespace korv::test {
namespace {

// Runs single movie statements against a MovieFixture and judges them by the fixture's clock, the
// transcript, the engine's flags, the mixed sound and the count of temporary files. Synchronous
// statements return only when the movie has ended, so the time across Run is the playing time;
// asynchronous ones return at once and Pump then moves the movie on. The film player and the AVI
// player keep separate decoders, and several tests check that stopping one leaves the other alone.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct PlayCase {
  const char* statement;
  const char* clip;
  const char* input;  // the commands that take clicks wait for the player
};

TEST(MovieCommands, EveryCommandPlaysItsMovieToTheEndAndReturns) {
  // Where a click would end the movie, the input holds it back for 10 seconds, far beyond the
  // clip's length of about 2 seconds, so these cases also reach the natural end.
  const PlayCase cases[] = {
      {"mpegplay \"clip.mpg\",0", "clip.mpg", ""},
      {"mpegplay \"clip.avi\",1", "clip.avi", "sleep 10000\nclick\n"},
      {"mpegplay2 %1,\"odd.avi\",1", "odd.avi", "sleep 10000\nclick\n"},
      {"avi \"clip.avi\",0", "clip.avi", ""},
      {"avi \"odd.avi\",1", "odd.avi", "sleep 10000\nclick\n"},
      {"movie \"clip.mpg\"", "clip.mpg", ""},
      {"movie \"clip.mpg\",pos,10,20,33,17,click", "clip.mpg", "sleep 10000\nclick\n"},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.statement);
    MovieFixture f(c.input);
    f.AddClip(c.clip);
    const std::uint64_t start = f.NowMs();
    f.Run(c.statement);
    const std::uint64_t played = f.NowMs() - start;
    EXPECT_GE(played, 2000u);
    EXPECT_LE(played, 2100u);
    // The whole transcript is compared, so an end caused by a click, which adds " click" to the
    // record, would fail here.
    EXPECT_EQ(f.transcript(), "movie: " + std::string(c.clip) + "\nmovie-end: " + c.clip + "\n");
    EXPECT_FALSE(f.engine().movie.movieActive);
    EXPECT_FALSE(f.engine().movie.videoShown);
    // Both decoders are checked because the statements use different players; neither may stay
    // open once the statement has returned.
    EXPECT_EQ(f.player().decoder, nullptr);
    EXPECT_EQ(f.engine().movie.avi.decoder, nullptr);
    EXPECT_FALSE(f.engine().sound.moviePlaying);
  }
}

TEST(MovieCommands, AClickEndsTheMovieWhereTheCommandAllowsIt) {
  struct ClickCase {
    const char* statement;
    bool ends;
    bool flagAfter;  // the left-click flag afterwards
  };
  // The flag does not follow from whether the click ended the movie: mpegplay and movie finish
  // with it clear, while mpegplay2 and avi leave it set, and avi does so even with 0, where the
  // click is ignored.
  const ClickCase cases[] = {
      {"mpegplay \"clip.mpg\",1", true, false},    {"mpegplay \"clip.mpg\",0", false, false},
      {"mpegplay2 %1,\"clip.mpg\",1", true, true}, {"avi \"clip.mpg\",1", true, true},
      {"avi \"clip.mpg\",0", false, true},         {"movie \"clip.mpg\",click", true, false},
      {"movie \"clip.mpg\"", false, false},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.statement);
    MovieFixture f("sleep 500\nclick\n");
    f.AddClip("clip.mpg");
    const std::uint64_t start = f.NowMs();
    f.Run(c.statement);
    const std::uint64_t played = f.NowMs() - start;
    // The click arrives at 500 ms. A movie that obeys it must stop within 100 ms; one that ignores
    // it must last its full 2 seconds.
    if (c.ends) {
      EXPECT_GE(played, 500u);
      EXPECT_LT(played, 600u);
      EXPECT_TRUE(Contains(f.transcript(), "movie-end: clip.mpg click\n"));
    } else {
      EXPECT_GE(played, 2000u);
      EXPECT_TRUE(Contains(f.transcript(), "movie-end: clip.mpg\n"));
    }
    EXPECT_EQ(f.engine().waits.leftClick, c.flagAfter);
  }
}

TEST(MovieCommands, AClickFromBeforeTheMovieDoesNotEndIt) {
  MovieFixture f("sleep 1000\nclick\n");
  f.AddClip("clip.mpg");
  // The old click is present in two forms, the flag already set and a button event still queued.
  // The movie has to discard both, or it would end at once instead of at the click after 1000 ms.
  f.engine().waits.leftClick = true;
  f.backend().PostEvent(WindowEvent{.type = EventType::kLeftUp});
  const std::uint64_t start = f.NowMs();
  f.Run("mpegplay2 %1,\"clip.mpg\",1");
  EXPECT_GE(f.NowMs() - start, 1000u);
  EXPECT_LT(f.NowMs() - start, 1100u);
  EXPECT_TRUE(f.engine().waits.leftClick);  // mpegplay2 leaves its own click set
}

TEST(MovieCommands, Mpegplay2StoresWhetherTheMovieCouldBeSetUp) {
  struct StoreCase {
    const char* file;
    const char* input;
    bool noLoadError;
    int stored;
  };
  const StoreCase cases[] = {
      {"clip.mpg", "sleep 300\nclick\n", false, 1},   // skipped
      {"clip.mpg", "sleep 9000\nclick\n", false, 1},  // played to its end
      {"text.mpg", "", false, 0},                     // no movie
      {"missing.mpg", "", true, 1},                   // missing, unreported
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.file);
    MovieFixture f(c.input);
    f.AddClip("clip.mpg");
    f.AddClip("text.mpg");
    f.engine().images.settings.noLoadError = c.noLoadError;
    // 7 is neither possible result, so a statement that stored nothing would be noticed.
    f.engine().vars.num[1] = 7;
    f.Run("mpegplay2 %1,\"" + std::string(c.file) + "\",1");
    // The value tells whether setting up failed, not whether the movie was seen: a skipped movie
    // gives 1, and so does a missing file passed over under noloaderror. Only the file that is no
    // movie gives 0.
    EXPECT_EQ(f.engine().vars.num[1], c.stored);
    EXPECT_EQ(f.TemporaryFiles(), 0);
  }
}

// The statements share one fixture and their order matters, since a movie started by one is still
// playing for the next. RunForError gives the message, or an empty string when the statement went
// through.
TEST(MovieCommands, TheFaultsOfTheCommands) {
  MovieFixture f;
  f.AddClip("clip.mpg");
  f.AddClip("text.mpg");
  EXPECT_EQ(f.RunForError("mpegplay2 $1,\"clip.mpg\",0"),
            "语法错误: mpegplay2的第一自变量为数字变量。");
  EXPECT_EQ(f.RunForError("movie \"clip.mpg\",pos,1,2,3,4,fast"), "错误: movie命令的参数有错误。");
  // The options are checked before the file is looked for.
  EXPECT_EQ(f.RunForError("movie \"missing.mpg\",bad"), "错误: movie命令的参数有错误。");
  EXPECT_EQ(f.RunForError("mpegplay \"missing.mpg\",0"), "读取错误: 无法开启档案missing.mpg。");
  EXPECT_EQ(f.RunForError("movie \"missing.mpg\""), "读取错误: 无法开启档案missing.mpg。");
  EXPECT_EQ(f.RunForError("avi \"missing.avi\",0"), "读取错误: 无法开启档案missing.avi。");
  EXPECT_EQ(f.RunForError("avi \"text.mpg\",0"), "AVI Error 1: 无法播放档案text.mpg。");
  // A stop word without a movie is read and does nothing; with one it must be stop.
  EXPECT_EQ(f.RunForError("movie stopp"), "");
  // From here a movie is playing, so the same kind of misspelt stop word that passed just before
  // is now an error. That error leaves the movie running, and STOP in capitals then ends it.
  EXPECT_EQ(f.RunForError("movie \"clip.mpg\",async"), "");
  EXPECT_EQ(f.RunForError("movie Stopp"), "错误: movie命令的指定有错误。");
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_EQ(f.RunForError("movie STOP"), "");
  EXPECT_FALSE(f.engine().movie.movieActive);
  // noloaderror: a missing movie is passed over, and movie's options are still read.
  f.engine().images.settings.noLoadError = true;
  EXPECT_EQ(f.RunForError("movie \"missing.mpg\",loop,async"), "");
  // Only the line's end is left unread, which shows that the options were consumed although no
  // movie was opened. Otherwise the script would go on in the middle of the statement.
  EXPECT_EQ(f.Rest(), "\n");
  EXPECT_EQ(f.RunForError("avi \"missing.avi\",1"), "");
  EXPECT_EQ(f.TemporaryFiles(), 0);
}

TEST(MovieCommands, AnAsynchronousMovieKeepsPlayingAcrossStatementsAndAResetUntilMovieStop) {
  MovieFixture f;
  f.AddClip("long.mpg");
  f.Run("movie \"long.mpg\",pos,100,50,320,240,async");
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_TRUE(f.engine().sound.moviePlaying);  // the ducking holds off
  EXPECT_EQ(f.player().pictureWidth, 320);
  EXPECT_EQ(f.player().pictureHeight, 240);
  // This is a copy of the picture, because the player's own buffer is replaced as the movie goes
  // on.
  const std::vector<std::uint8_t> first = f.player().picture;
  f.Run("mov %1,5");
  f.Pump(1000);
  EXPECT_NE(f.player().picture, first);  // the tick shows the next pictures
  // StopAllSound (of a reset or a load) leaves it playing.
  StopAllSound(f.engine(), true);
  f.Pump(300);
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_NE(f.player().decoder, nullptr);
  // Without loop it stays on its last picture after its end.
  f.Pump(5000);
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_FALSE(f.player().picture.empty());
  f.Run("movie stop");
  EXPECT_FALSE(f.engine().movie.movieActive);
  EXPECT_FALSE(f.engine().sound.moviePlaying);
  EXPECT_EQ(f.player().decoder, nullptr);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: long.mpg\n"));
}

TEST(MovieCommands, StopAllSoundStopsTheAviAndDeletesItsFileButLeavesTheMovie) {
  MovieFixture f;
  PackedEntry clip{"movie\\clip.avi", 0, ClipBytes("clip.avi"), 0};
  // The length is taken from the entry's own bytes, so it has to be set after they are loaded.
  clip.unpackedLength = static_cast<std::uint32_t>(clip.bytes.size());
  f.Write("arc.kpa", BuildKpaArchive({clip}));
  f.engine().archives.settings.enabled = true;
  // The archive must already be in the folder and archives enabled when the index is built, since
  // the AVI is then looked up under its archived name.
  BuildArchiveIndex(f.engine());
  f.AddClip("long.mpg");
  f.Run("movie \"long.mpg\",async");
  // An event handled during the AVI's wait stops all sound (as the menus and a reset do).
  const std::uint64_t start = f.NowMs();
  // The handler passes each event to the engine first, so the timer still drives the movies, and
  // only then stops the sound. The start time is captured by value, the fixture by reference.
  f.backend().SetEventHandler([&f, start](const WindowEvent& event) {
    HandleWindowEvent(f.engine(), event);
    if (event.type == EventType::kTimer && f.NowMs() - start >= 500) StopAllSound(f.engine(), true);
  });
  f.Run("avi \"movie\\clip.avi\",0");
  // The statement was given 0, so no click could end it; returning soon after 500 ms is the work
  // of StopAllSound.
  EXPECT_GE(f.NowMs() - start, 500u);
  EXPECT_LT(f.NowMs() - start, 600u);
  EXPECT_EQ(f.engine().movie.avi.decoder, nullptr);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: movie\\clip.avi\n"));
  EXPECT_EQ(f.TemporaryFiles(), 0);
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_TRUE(f.engine().movie.videoShown);
}

TEST(MovieCommands, ALoopingMovieStartsAgainAtItsEnd) {
  // Synchronous: plays on past its end until the click.
  MovieFixture f("sleep 5000\nclick\n");
  f.AddClip("clip.mpg");
  const std::uint64_t start = f.NowMs();
  f.Run("movie \"clip.mpg\",loop,click");
  // By 5 seconds a clip of 2 seconds has passed its end twice, so the restart is shown to work
  // more than once.
  EXPECT_GE(f.NowMs() - start, 5000u);
  EXPECT_LT(f.NowMs() - start, 5100u);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: clip.mpg click\n"));

  // Asynchronous: the tick rewinds it; 2.5 s in it shows what it showed 0.5 s in.
  MovieFixture g;
  g.AddClip("clip.mpg");
  g.Run("movie \"clip.mpg\",async,loop");
  std::vector<std::vector<std::uint8_t>> early;
  // Twenty samples 30 ms apart cover the first 600 ms. The later picture is looked for among them,
  // not compared with a single one, because the rewind need not fall exactly on a frame.
  for (int step = 0; step < 20; ++step) {
    g.Pump(30);
    early.push_back(g.player().picture);
  }
  // This brings the clip to 1.9 s, just before its end. The next 600 ms lead to 2.5 s, which is
  // 0.5 s into the second round.
  g.Pump(1300);
  const std::vector<std::uint8_t> last = g.player().picture;
  g.Pump(600);
  EXPECT_TRUE(g.engine().movie.movieActive);
  // A movie that had stopped on its last picture would still count as active, so the picture
  // itself must have changed.
  EXPECT_NE(g.player().picture, last);
  EXPECT_NE(std::find(early.begin(), early.end(), g.player().picture), early.end());
  g.Run("movie stop");
}

TEST(MovieCommands, AnArchivedMovieIsPlayedFromATemporaryFileThatIsDeletedOnEveryPath) {
  MovieFixture f;
  PackedEntry clip{"movie\\clip.mpg", 0, ClipBytes("clip.mpg"), 0};
  clip.unpackedLength = static_cast<std::uint32_t>(clip.bytes.size());
  PackedEntry text{"movie\\text.mpg", 0, ClipBytes("text.mpg"), 0};
  text.unpackedLength = static_cast<std::uint32_t>(text.bytes.size());
  f.Write("arc.kpa", BuildKpaArchive({clip, text}));
  f.engine().archives.settings.enabled = true;
  BuildArchiveIndex(f.engine());
  f.Run("mpegplay2 %1,\"movie\\clip.mpg\",0");
  EXPECT_EQ(f.engine().vars.num[1], 1);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: movie\\clip.mpg\n"));
  EXPECT_EQ(f.TemporaryFiles(), 0);
  // The file is unpacked before it turns out not to be a movie, and the failed start must delete
  // it as well.
  f.Run("mpegplay2 %1,\"movie\\text.mpg\",0");
  EXPECT_EQ(f.engine().vars.num[1], 0);
  EXPECT_EQ(f.TemporaryFiles(), 0);
  f.Run("movie \"movie\\clip.mpg\",async");
  // An asynchronous movie still reads from its file after the statement returns, so the file has
  // to stay until the movie is stopped or replaced.
  EXPECT_EQ(f.TemporaryFiles(), 1);
  f.Run("movie \"movie\\clip.mpg\",async");  // the second replaces the first and its file
  EXPECT_EQ(f.TemporaryFiles(), 1);
  f.Run("movie stop");
  EXPECT_EQ(f.TemporaryFiles(), 0);
  // And at quit.
  f.Run("movie \"movie\\clip.mpg\",async");
  // ReleaseMovie has to delete the file on its own, with no "movie stop" before it.
  ReleaseMovie(f.engine());
  EXPECT_EQ(f.TemporaryFiles(), 0);
}

TEST(MovieCommands, TheMoviesSoundReachesTheMixerAtTheMusicLevel) {
  struct LevelCase {
    int attenuation;
    double factor;
  };
  int full = 0;
  // The case with attenuation 0 must come first, because it measures the peak the others are
  // compared with. The factor 0.3162 is a cut of 10 dB, and attenuation 100 must be silence.
  for (const LevelCase c : {LevelCase{0, 1.0}, LevelCase{40, 0.3162}, LevelCase{100, 0.0}}) {
    SCOPED_TRACE(c.attenuation);
    MovieFixture f;
    f.AddClip("clip.avi");
    f.Run("bgmvol " + std::to_string(100 - c.attenuation));
    f.Run("movie \"clip.avi\",async");
    const int opened = f.MixedMs();
    f.Pump(1000);
    // The window leaves out the first and last 200 ms of the second that was pumped, so the start
    // of the sound does not affect the peak.
    const int peak = f.PeakBetween(opened + 200, opened + 800);
    if (c.attenuation == 0) {
      full = peak;
      EXPECT_GT(peak, 3000);  // the tone is at 1/8 of full scale
    } else {
      // The tolerance is two steps plus one percent of the full peak. With a full peak of 4096,
      // attenuation 40 must give about 1295, within 43.
      EXPECT_NEAR(peak, full * c.factor, 2 + full * 0.01);
    }
    f.Run("movie stop");
  }
  // A change of the music level reaches the playing movie.
  MovieFixture f;
  f.AddClip("clip.avi");
  f.Run("movie \"clip.avi\",async");
  const int opened = f.MixedMs();
  f.Pump(500);
  f.Run("bgmvol 0");
  f.Pump(500);
  // The level changes at 500 ms. One window ends 100 ms before that and the other starts 100 ms
  // after it, so sound already mixed at the old level cannot blur the result.
  EXPECT_GT(f.PeakBetween(opened + 100, opened + 400), 3000);
  EXPECT_LE(f.PeakBetween(opened + 600, opened + 900), 1);
  // The AVI plays at its own level.
  f.Run("movie stop");
  const int before = f.MixedMs();
  // bgmvol is still 0 here, so a loud tone shows that the AVI does not follow the music level.
  f.Run("avi \"clip.avi\",0");
  EXPECT_GT(f.PeakBetween(before + 200, before + 800), 3000);
}

TEST(MovieCommands, TheFilmPausesAroundADisplayModeSwitch) {
  MovieFixture f;
  f.AddClip("clip.mpg");
  f.Run("movie \"clip.mpg\",async");
  f.Pump(300);
  // Pausing must hide the picture, halt the sound voice and hold the current frame, and
  // ResumeMovie must undo this.
  PauseMovie(f.engine());
  EXPECT_TRUE(f.player().hidden);
  EXPECT_FALSE(f.engine().sound.mixer.Voice(Mixer::kMovieVoice).running);
  const std::vector<std::uint8_t> held = f.player().picture;
  f.Pump(1000);
  EXPECT_EQ(f.player().picture, held);
  ResumeMovie(f.engine());
  EXPECT_FALSE(f.player().hidden);
  EXPECT_TRUE(f.engine().sound.mixer.Voice(Mixer::kMovieVoice).running);
  // The paused second does not count: 2.4 s after the start the movie still plays.
  f.Pump(1100);
  EXPECT_TRUE(f.engine().movie.movieActive);
  EXPECT_FALSE(Contains(f.transcript(), "movie-end"));
  // The command for the full-screen switch must leave the movie visible again when it returns.
  f.Run("menu_full");
  EXPECT_FALSE(f.player().hidden);
  f.Run("movie stop");
}

TEST(MovieCommands, BadFilesEndTheCommandWithoutAHang) {
  MovieFixture f;
  f.AddClip("half.mpg");
  f.AddClip("text.mpg");
  const std::uint64_t start = f.NowMs();
  f.Run("mpegplay2 %1,\"half.mpg\",0");
  EXPECT_EQ(f.engine().vars.num[1], 1);
  // A cut-off clip counts as set up and so stores 1, but it must end early instead of waiting for
  // pictures that never come.
  EXPECT_LT(f.NowMs() - start, 2000u);
  f.Run("mpegplay2 %2,\"text.mpg\",0");
  EXPECT_EQ(f.engine().vars.num[2], 0);
  f.Run("movie \"text.mpg\",async");
  EXPECT_FALSE(f.engine().movie.movieActive);
  // The transcript names half.mpg alone: a file that cannot be set up leaves neither a start nor
  // an end record, in either command.
  EXPECT_EQ(f.transcript(), "movie: half.mpg\nmovie-end: half.mpg\n");
}

TEST(MovieCommands, ClosingTheWindowDuringAMovieEndsItAndTheRun) {
  MovieFixture f;
  f.AddClip("clip.mpg");
  f.backend().PostEvent(WindowEvent{.type = EventType::kQuit});
  // The stop leaves the statement as an exception, so the movie must be closed and its end
  // recorded on that path too, not only on a normal return.
  EXPECT_THROW(f.Run("mpegplay \"clip.mpg\",0"), RunStop);
  EXPECT_EQ(f.player().decoder, nullptr);
  EXPECT_FALSE(f.engine().movie.movieActive);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: clip.mpg\n"));
}

TEST(MovieCommands, AResetRequestedDuringTheWaitEndsEveryMovie) {
  // None of these statements lets a click end it, and the looping one would never end by itself,
  // so only the pending reset can bring them back after 700 ms.
  for (const char* statement :
       {"avi \"clip.mpg\",0", "mpegplay \"clip.mpg\",0", "movie \"clip.mpg\",loop"}) {
    SCOPED_TRACE(statement);
    MovieFixture f;
    f.AddClip("clip.mpg");
    const std::uint64_t start = f.NowMs();
    f.backend().SetEventHandler([&f, start](const WindowEvent& event) {
      HandleWindowEvent(f.engine(), event);
      if (event.type == EventType::kTimer && f.NowMs() - start >= 700)
        f.engine().waits.resetPending = true;
    });
    // Unlike closing the window, a reset does not throw here: the statement returns normally with
    // the movie ended.
    f.Run(statement);
    EXPECT_GE(f.NowMs() - start, 700u);
    EXPECT_LT(f.NowMs() - start, 800u);
    EXPECT_TRUE(Contains(f.transcript(), "movie-end: clip.mpg\n"));
  }
}

TEST(MovieCommands, APathLongerThan260BytesIsPlayedWhole) {
  MovieFixture f;
  // The two folder names, the separators and the file name come to 250 characters, so the path of
  // the test folder in front takes the total over 260.
  const std::string folder(120, 'a'), inner(120, 'b');
  f.AddClip("clip.mpg", folder + "/" + inner + "/clip.mpg");
  f.Run("mpegplay2 %1,\"" + folder + "\\" + inner + "\\clip.mpg\",0");
  // This guards the test's own premise; with a very short test folder the path would not be long
  // enough to prove anything.
  EXPECT_GT((f.folder() / folder / inner / "clip.mpg").string().size(), 260u);
  EXPECT_EQ(f.engine().vars.num[1], 1);
  EXPECT_TRUE(Contains(f.transcript(), "movie-end: "));
}

TEST(MovieCommands, SwfPassesOverItsLine) {
  MovieFixture f;
  f.Run("swf \"intro.swf\",1");
  // The rest of the line is skipped unread. No clip was added to the folder, so the statement also
  // does not complain about the missing file.
  EXPECT_EQ(f.Rest(), "\n");
  EXPECT_EQ(f.transcript(), "");
}

}  // namespace
}  // namespace korv::test
