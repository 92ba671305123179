// A sound produced while it plays (MIDI synthesis), read by the mixer in 44100 Hz 16-bit
// interleaved stereo frames on the device's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace korv {

class PcmStream {
 public:
  virtual ~PcmStream() = default;
  // Writes up to frameCount frames; fewer (0 at the end) when the sound ends.
  virtual int Read(std::int16_t* frames, int frameCount) = 0;
  // Back to the beginning; false when that is impossible.
  virtual bool Rewind() = 0;
};

// A standard MIDI file played through the General MIDI sound font of the system; nothing when
// the file or the sound font cannot be loaded.
std::unique_ptr<PcmStream> OpenMidiStream(const std::filesystem::path& path);

}  // namespace korv
