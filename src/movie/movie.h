// Movies: the players of `avi`, `mpegplay`, `mpegplay2` and `movie`, and what the window
// and the sound ask of them.
#pragma once

#include <span>

#include "movie/movie_state.h"

namespace korv {

struct Engine;
struct CommandEntry;

// Around a display-mode switch: the playing movie stops and its picture goes, then both
// come back.
void PauseMovie(Engine& engine);
void ResumeMovie(Engine& engine);
// At quit: every movie stops, its files are deleted.
void ReleaseMovie(Engine& engine);
// The window's 30 ms tick, after the sound's: an asynchronous movie shows its next picture
// and, when it loops, starts again at its end.
void OnMovieTick(Engine& engine);
// StopAllSound's part: a playing AVI stops and its temporary file is deleted.
void StopAvi(Engine& engine);

extern const std::span<const CommandEntry> kMovieCommands;

}  // namespace korv
