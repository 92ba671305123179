// One movie player: started on a located file, its pictures shown at its clock (its sound
// in the mixer, else the platform's clock), waited for, and let go.
#pragma once

#include <string_view>

#include "movie/movie_state.h"

namespace korv {

struct Engine;
struct LocatedSound;

// Plays the file in rect; the sound at the music level when atMusicLevel, else at full
// level. False (the file let go) when it is no movie the decoder can play.
bool StartPlayer(Engine& engine, MoviePlayer& player, const LocatedSound& file,
                 std::string_view name, const Rect& rect, bool atMusicLevel);

// Shows the picture due now; true once the movie has played to its end.
bool UpdatePlayer(Engine& engine, MoviePlayer& player);
// Back to the start of the movie; false when it cannot seek.
bool RewindPlayer(Engine& engine, MoviePlayer& player);

enum class PlayerEnd { kEnded, kClicked, kReset, kStopped };
// The wait of a synchronous movie: until its end, a left click (when click), a reset
// request, or its player stopped from an event handled meanwhile. A looping movie starts
// again at its end.
PlayerEnd WaitForPlayer(Engine& engine, MoviePlayer& player, bool click, bool loop);

// Stops the player, deletes its temporary file and records its end; its picture leaves the
// window (showing again what lies under it). Nothing when it plays nothing.
void ReleasePlayer(Engine& engine, MoviePlayer& player, bool clicked = false);

// Around display-mode switches.
void PausePlayer(Engine& engine, MoviePlayer& player);
void ResumePlayer(Engine& engine, MoviePlayer& player);

}  // namespace korv
