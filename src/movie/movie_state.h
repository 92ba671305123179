// The records of the movies: the AVI player of `avi` and the player of `mpegplay`,
// `mpegplay2` and `movie`, each with the picture it shows over the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "platform/platform.h"

namespace korv {

class MovieDecoder;

// One movie being played.
struct MoviePlayer {
  std::shared_ptr<MovieDecoder> decoder;  // none: nothing plays
  std::string name;                       // as the script gave it, for the transcript
  std::filesystem::path temporary;        // extracted from an archive: deleted when done
  Rect rect;                              // where its picture goes, stretched to this size
  int voice = Mixer::kMovieVoice;         // its mixer voice
  // The picture shown: top-down rows of rect width × 3 bytes (empty before the first).
  std::vector<std::uint8_t> picture;
  int pictureWidth = 0, pictureHeight = 0;
  bool hidden = false;         // paused for a display-mode switch: the picture is not shown
  bool soundClock = false;     // its sound plays in the mixer and is its clock
  std::uint32_t startMs = 0;   // without a sound clock: the clock's time at its start
  std::uint32_t pausedMs = 0;  // when it was paused
};

struct MovieState {
  MoviePlayer avi;           // only while `avi` waits
  MoviePlayer movie;         // mpegplay, mpegplay2 and movie
  bool movieActive = false;  // the second player plays
  bool videoShown = false;   // a movie owns the window's picture: repaints are held back
                             // unless it is asynchronous
  bool async = false;        // the current `movie` runs while the script goes on
  bool loop = false;         // the current `movie` starts again at its end
};

}  // namespace korv
