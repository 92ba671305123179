// The movie commands: avi, mpegplay, mpegplay2, movie (and movie stop) and swf, with the
// operations the window and the sound call.
#include <optional>
#include <string>

#include "audio/channel_support.h"
#include "audio/mixer.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "movie/movie.h"
#include "movie/player.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

Rect Screen(const Engine& engine) {
  return Rect{0, 0, engine.startup.screenWidth, engine.startup.screenHeight};
}

// The movie's file: a plain file, else extracted from the archives. Missing: "无法开启档案
// %s。" ("读取错误"), or nothing under noloaderror.
std::optional<LocatedSound> LocateMovie(Engine& engine, std::string_view name) {
  return LocateSound(engine, name, SoundUse::kOther);
}

void SetMovieActive(Engine& engine, bool active) {
  engine.movie.movieActive = active;
  AudioLock lock(engine.sound.mixer.Device());  // the audio thread's ducking reads it
  engine.sound.moviePlaying = active;
}

// The asynchronous movie, or whatever the second player still holds, goes.
void StopMoviePlayer(Engine& engine, bool clicked = false) {
  MovieState& movies = engine.movie;
  SetMovieActive(engine, false);
  movies.videoShown = false;
  movies.async = false;
  ReleasePlayer(engine, movies.movie, clicked);
}

enum class Played { kPlayed, kNotFound, kSetUpFailed };

// mpegplay, mpegplay2 and movie: the file in rect, waited for unless async.
Played PlayMovie(Engine& engine, std::string_view name, const Rect& rect, bool click, bool loop,
                 bool async) {
  MovieState& movies = engine.movie;
  // Another movie replaces an asynchronous one (and its file, which the new one's
  // extraction may reuse).
  StopMoviePlayer(engine);
  auto file = LocateMovie(engine, name);
  if (!file) return Played::kNotFound;
  if (!StartPlayer(engine, movies.movie, *file, name, rect, true)) return Played::kSetUpFailed;
  movies.async = async;
  movies.loop = loop;
  movies.videoShown = true;
  SetMovieActive(engine, true);
  if (async) return Played::kPlayed;
  PlayerEnd end = PlayerEnd::kEnded;
  try {
    end = WaitForPlayer(engine, movies.movie, click, loop);
  } catch (...) {
    StopMoviePlayer(engine);  // the run ends: the player goes first
    throw;
  }
  StopMoviePlayer(engine, end == PlayerEnd::kClicked);
  // The window shows the DisplayFrame again.
  RepaintWindow(engine);
  return Played::kPlayed;
}

void cmd_avi(Engine& engine) {
  const std::string name = EvalString(engine);
  ExpectComma(engine);
  const bool click = EvalNumber(engine) != 0;
  MovieState& movies = engine.movie;
  ReleasePlayer(engine, movies.avi);
  auto file = LocateMovie(engine, name);
  if (!file) return;
  // The picture fills the screen, whatever its size.
  if (!StartPlayer(engine, movies.avi, *file, name, Screen(engine), false))
    ReportScriptError(engine, Msg::kCaptionAviError1, Format(Msg::kAviCannotPlay, name));
  movies.videoShown = true;
  PlayerEnd end = PlayerEnd::kEnded;
  try {
    end = WaitForPlayer(engine, movies.avi, click, false);
  } catch (...) {
    ReleasePlayer(engine, movies.avi);
    movies.videoShown = false;
    throw;
  }
  ReleasePlayer(engine, movies.avi, end == PlayerEnd::kClicked);
  movies.videoShown = movies.movieActive;
  // The left-click flag stays as the wait left it.
}

void cmd_mpegplay(Engine& engine) {
  const std::string name = EvalString(engine);
  ExpectComma(engine);
  const bool click = EvalNumber(engine) != 0;
  // A movie missing under noloaderror ends the command at once.
  if (PlayMovie(engine, name, Screen(engine), click, false, false) != Played::kNotFound)
    engine.waits.leftClick = false;
}

void cmd_mpegplay2(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadMpegplay2Target);
  ExpectComma(engine);
  const std::string name = EvalString(engine);
  ExpectComma(engine);
  const bool click = EvalNumber(engine) != 0;
  const Played played = PlayMovie(engine, name, Screen(engine), click, false, false);
  engine.vars.num[variable] = played == Played::kSetUpFailed ? 0 : 1;
  ApplyLimits(engine.vars);
}

void cmd_movie(Engine& engine) {
  MovieState& movies = engine.movie;
  const unsigned char first = SkipBlanks(engine);
  if (first == 's' || first == 'S') {
    const std::string word = ReadName(engine);
    if (!movies.movieActive) return;
    if (word != "stop") ReportScriptError(engine, Msg::kCaptionError, Msg::kBadMovieStop);
    StopMoviePlayer(engine);
    return;
  }
  const std::string name = EvalString(engine);
  Rect rect = Screen(engine);
  bool click = false, loop = false, async = false;
  // The options are read before the file is looked up, so that none is left on the line.
  while (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    const std::string option = ReadName(engine);
    if (option == "pos" || option == "position") {
      std::int32_t values[4];
      for (std::int32_t& value : values) {
        ExpectComma(engine);
        value = EvalNumber(engine);
      }
      rect = Rect{values[0], values[1], values[0] + values[2], values[1] + values[3]};
    } else if (option == "click") {
      click = true;
    } else if (option == "loop") {
      loop = true;
    } else if (option == "async") {
      async = true;
    } else {
      ReportScriptError(engine, Msg::kCaptionError, Msg::kBadMovieOption);
    }
  }
  PlayMovie(engine, name, rect, click, loop, async);
  PresentShownAgain(engine, rect);
  engine.waits.leftClick = false;
}

// Flash movies are not played; the rest of the line (the file name) is passed over.
void cmd_swf(Engine& engine) {
  Script& script = engine.script;
  const std::string& text = script.buffer.text;
  while (script.cursor < script.buffer.length) {
    const char c = text[static_cast<std::size_t>(script.cursor)];
    if (c == '\n' || c == '\r' || c == '\0') break;
    ++script.cursor;
  }
}

constexpr CommandEntry kCommands[] = {
    {"avi", cmd_avi},     {"mpegplay", cmd_mpegplay}, {"mpegplay2", cmd_mpegplay2},
    {"movie", cmd_movie}, {"swf", cmd_swf},
};

}  // namespace

const std::span<const CommandEntry> kMovieCommands{kCommands};

void PauseMovie(Engine& engine) {
  if (engine.movie.movieActive) PausePlayer(engine, engine.movie.movie);
}

void ResumeMovie(Engine& engine) {
  if (engine.movie.movieActive) ResumePlayer(engine, engine.movie.movie);
}

void ReleaseMovie(Engine& engine) {
  StopAvi(engine);
  StopMoviePlayer(engine);
}

void OnMovieTick(Engine& engine) {
  MovieState& movies = engine.movie;
  if (!movies.movieActive || !movies.async) return;
  // Without loop the movie stays on its last picture until movie stop.
  if (UpdatePlayer(engine, movies.movie) && movies.loop) RewindPlayer(engine, movies.movie);
}

void StopAvi(Engine& engine) {
  ReleasePlayer(engine, engine.movie.avi);
  engine.movie.videoShown = engine.movie.movieActive;
}

}  // namespace korv
