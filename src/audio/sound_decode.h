// Whole sound files decoded into the mixer's format: WAV by hand (other codecs through the
// media decoder), Ogg Vorbis through the Ogg decoder module.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "audio/mixer.h"

namespace korv {

struct Engine;

// A WAV file's bytes: PCM (and float or extensible PCM) converted here; nothing for other
// codecs or a damaged file.
std::optional<MixerSound> DecodePcmWav(std::span<const std::uint8_t> bytes);

// The file at path, as the sound buffers load it: WAV by hand, Ogg through the decoder module,
// the rest (and what those cannot read) through the media decoder; nothing when no decoder
// reads it. An Ogg name without the decoder module stops the script ("找不到oggdec.dll").
std::optional<MixerSound> DecodeSoundFile(Engine& engine, const std::filesystem::path& path);

// Whatever the media decoder reads (the music, wave and CD routes).
std::optional<MixerSound> DecodeAnySoundFile(const std::filesystem::path& path);

// The text after the last "." of a name, lower-cased.
std::string SoundFileKind(std::string_view name);

}  // namespace korv
