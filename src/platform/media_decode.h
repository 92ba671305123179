// Sound files of any format FFmpeg reads (MP3, Ogg, FLAC, WAV of any codec, ...), decoded
// whole to 44100 Hz 16-bit interleaved stereo. The engine sees no FFmpeg header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pcm_stream.h"

namespace korv {

// Nothing when the file cannot be opened, holds no audio stream, or decodes to nothing at
// all; a file damaged part way yields what decoded before the damage. maxFrames bounds the
// result (the rest is dropped).
std::optional<std::vector<std::int16_t>> DecodeMediaFile(const std::filesystem::path& path,
                                                         std::size_t maxFrames);

// The same, decoded while it plays (the music and CD channels): nothing when the file cannot
// be opened or holds no audio stream.
std::unique_ptr<PcmStream> OpenMediaStream(const std::filesystem::path& path);

}  // namespace korv
