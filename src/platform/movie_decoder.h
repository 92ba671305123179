// Movies of any format FFmpeg reads, decoded on a thread of their own: the picture taken is
// converted (by the taker) to 24-bit blue-green-red at the size it is shown at (stretched),
// sound resampled to the mixer's format (44100 Hz 16-bit interleaved stereo). The engine sees
// no FFmpeg header.
//
// The thread only produces; the engine takes. Takers wait until the thread has got as far
// as they ask, so what they get depends only on the file and on the times they ask for, never
// on how fast the thread runs: a run on the virtual clock is the same on every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/pcm_stream.h"

namespace korv {

struct MoviePicture {
  std::vector<std::uint8_t> pixels;  // top-down rows of width × 3 bytes
  int width = 0;
  int height = 0;
  std::int64_t timeMs = 0;  // when it is due, from the start of the movie
};

class MovieDecoder {
 public:
  struct Impl;

  // Nothing when the file cannot be opened or holds no video stream that decodes. Pictures
  // come at width × height (each at least 1); sound only when withSound and the file has it.
  static std::shared_ptr<MovieDecoder> Open(const std::filesystem::path& path, int width,
                                            int height, bool withSound);
  explicit MovieDecoder(std::shared_ptr<Impl> impl);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool HasSound() const;
  // The sound for the mixer (nullptr without sound). Read waits for the thread and returns
  // fewer frames only at the end of the sound.
  std::shared_ptr<PcmStream> Sound() const;
  // Milliseconds of sound the mixer has taken since the start (or the last rewind).
  std::int64_t SoundPositionMs() const;
  // The picture due at timeMs when it is another than the last one taken: the latest whose
  // time has come (older ones are passed over, never converted), written into into.pixels
  // (its buffer reused). False when none is new.
  bool TakePicture(std::int64_t timeMs, MoviePicture& into);
  // Every picture has been taken and the time of the last one has run out at timeMs.
  bool PicturesEnded(std::int64_t timeMs);
  // Back to the start (a looping movie); false when the file cannot seek.
  bool Rewind();

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace korv
