/*
 * Turns a sound file on disk, or WAV bytes already in memory, into the MixerSound the mixer plays.
 * The file name's extension picks the first decoder; what that one cannot handle goes on to
 * DecodeMediaFile. DecodeSoundFile and DecodeAnySoundFile differ in two ways: only the first uses
 * the Ogg module, and it gives up on a WAV without readable chunks, where the second still asks
 * the media decoder.
 */
#include "audio/sound_decode.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "audio/pcm_convert.h"
#include "audio/sound_libraries.h"
#include "audio/wav_reader.h"
#include "core/engine.h"
#include "platform/files.h"
#include "platform/media_decode.h"
#include "script/error.h"

namespace korv {
namespace {

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
  const FileRead read = ReadRegularFile(path, kDefaultReadCap);
  if (!read.ok()) return std::nullopt;
  return std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end());
}

// The decoder's calls carry no handle, so each return after open goes through close first. Nothing
// is returned for an unusable header or too long a sound, and DecodeSoundFile then tries the media
// decoder.
std::optional<MixerSound> DecodeOgg(Engine& engine, const std::filesystem::path& path) {
  const OggDecoderLibrary& decoder = engine.sound.libraries.decoder;
  if (!decoder.loaded) ReportScriptError(engine, Msg::kCaptionError, Msg::kNoOggDecoder);
  std::int16_t channels = 0;
  std::int32_t rate = 0, bytes = 0;
  decoder.open(path.c_str(), &channels, &rate, &bytes);
  if (channels < 1 || rate <= 0 || bytes < 0) {
    decoder.close();
    return std::nullopt;
  }
  PcmLayout layout{channels, rate, 16, false};
  // A frame is one 16-bit sample per channel: 176400 stereo bytes are 176400 / 4 = 44100 frames.
  const std::uint64_t frames =
      static_cast<std::uint64_t>(bytes) / (2u * static_cast<unsigned>(channels));
  // The length is measured as it will be at 44100 Hz, before the buffer is allocated: 22050 frames
  // at 22050 Hz count as 44100.
  if (frames * 44100 / static_cast<std::uint64_t>(rate) > kMaxMixerFrames) {
    decoder.close();
    return std::nullopt;
  }
  std::vector<std::uint8_t> pcm(static_cast<std::size_t>(bytes), 0);
  decoder.decode(pcm.data(), bytes);
  decoder.close();
  // Ogg sounds get at least one second, the rest silent, like their buffers always had.
  return ToMixerSound(pcm, layout, 44100);
}

}  // namespace

// "a.b.OGG" gives "ogg"; a name without a dot, or ending in one, gives an empty kind.
std::string SoundFileKind(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  std::string kind(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  for (char& c : kind)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return kind;
}

std::optional<MixerSound> DecodePcmWav(std::span<const std::uint8_t> bytes) {
  const auto wav = ReadWav(bytes);
  if (!wav) return std::nullopt;
  const WavFormat& format = wav->format;
  const std::uint16_t tag =
      format.formatTag == kExtensible ? format.subFormatTag : format.formatTag;
  if (tag != kPcm && tag != kFloat) return std::nullopt;
  // The rate is capped so that the cast to int cannot turn negative: 0xFFFFFFFF becomes
  // 1073741824.
  PcmLayout layout{format.channels,
                   static_cast<int>(std::min<std::uint32_t>(format.samplesPerSecond, 1u << 30)),
                   format.bitsPerSample, tag == kFloat};
  return ToMixerSound(wav->data, layout);
}

std::optional<MixerSound> DecodeSoundFile(Engine& engine, const std::filesystem::path& path) {
  const std::string kind = SoundFileKind(path.filename().string());
  // What the Ogg decoder module cannot read (Opus, FLAC in Ogg, ...) goes to the media decoder.
  if (kind == "ogg") {
    if (auto vorbis = DecodeOgg(engine, path)) return vorbis;
    return DecodeMediaFile(path, kMaxMixerFrames);
  }
  if (kind == "wav") {
    const auto bytes = ReadFile(path);
    // This check tells damage from a foreign codec: a file without readable chunks ends here,
    // while one that only DecodePcmWav refuses falls through to the media decoder.
    if (!bytes || !ReadWav(*bytes)) return std::nullopt;
    if (auto pcm = DecodePcmWav(*bytes)) return pcm;
  }
  // Another codec inside the WAV (ADPCM, MP3, ...), or another kind of file (MP3, AAC, FLAC).
  return DecodeMediaFile(path, kMaxMixerFrames);
}

std::optional<MixerSound> DecodeAnySoundFile(const std::filesystem::path& path) {
  const std::string kind = SoundFileKind(path.filename().string());
  if (kind == "wav") {
    if (const auto bytes = ReadFile(path))
      if (auto pcm = DecodePcmWav(*bytes)) return pcm;
  }
  return DecodeMediaFile(path, kMaxMixerFrames);
}

}  // namespace korv
