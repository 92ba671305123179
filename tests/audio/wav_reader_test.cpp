/*
 * Builds small WAV files in memory, byte by byte, and checks how they are taken apart and turned
 * into mixer samples. FormatRecord and Samples16 make chunk bodies, Chunk puts a name and a length
 * before them, and Bytes hands the joined string to the code under test. The WavReader tests look
 * mainly at ReadWav, which finds the format and the data; the PcmConvert tests go through
 * DecodePcmWav, whose result is interleaved stereo at 44100 Hz. Both report an unusable file by an
 * empty optional, which is distinct from a sound of no frames.
 */
#include "audio/wav_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_decode.h"
#include "audio_fixture.h"

namespace korv::test {
namespace {

// A view without ownership: the string must outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The fields of a PCM format record in file order. The byte rate and frame size are derived: two
// channels of 16 bits at 22050 Hz give 88200 bytes a second and 4 bytes a frame. A length over 16
// adds zero bytes at the end; a shorter one cuts fields off.
std::string FormatRecord(int tag, int channels, int rate, int bits, std::size_t length = 16) {
  std::string record;
  PutLe16(record, tag);
  PutLe16(record, channels);
  PutLe32(record, static_cast<std::uint32_t>(rate));
  PutLe32(record, static_cast<std::uint32_t>(rate * channels * bits / 8));
  PutLe16(record, channels * bits / 8);
  PutLe16(record, bits);
  record.resize(length, '\0');
  return record;
}

// The length counts the body alone. An odd body gets no padding byte, so the next chunk's name
// follows it directly.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  PutLe32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

std::string Samples16(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) PutLe16(out, v);
  return out;
}

TEST(WavReader, FindsChunksByByteSearchInAnyPlace) {
  const std::string pcm = Samples16({100, -100, 200});
  struct Case {
    const char* what;
    std::string file;
    bool found;
  } cases[] = {
      {"plain",
       "RIFF\0\0\0\0WAVE" + Chunk("fmt ", FormatRecord(1, 1, 44100, 16)) + Chunk("data", pcm),
       true},
      {"after another chunk",
       "RIFF\0\0\0\0WAVE" + Chunk("LIST", "xxxxxx") + Chunk("fmt ", FormatRecord(1, 1, 44100, 16)) +
           Chunk("junk", "abc") + Chunk("data", pcm),
       true},
      // The byte that breaks a partial match is not tried again: "ffmt " has no match.
      {"doubled first letter", "ffmt " + std::string(4, '\0') + Chunk("data", pcm), false},
      {"no data", "RIFF\0\0\0\0WAVE" + Chunk("fmt ", FormatRecord(1, 1, 44100, 16)), false},
      {"no fmt", Chunk("data", pcm), false},
      {"cut in the format", "fmt " + std::string("\x10\0\0\0\x01\0", 6), false},
      {"cut in the data length",
       "fmt " + std::string("\x10\0\0\0", 4) + FormatRecord(1, 1, 44100, 16) + "data\x02", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const auto wav = ReadWav(Bytes(c.file));
    EXPECT_EQ(wav.has_value(), c.found) << c.what;
  }
}

// The data chunk is put together by hand because Chunk would write the true length. The declared
// million is kept as read, while the data is cut to the 8 bytes that are there.
TEST(WavReader, ReadsTheFormatAndCutsALyingLength) {
  std::string file = Chunk("fmt ", FormatRecord(1, 2, 22050, 16)) + "data";
  PutLe32(file, 1000000);  // far more than follows
  file += Samples16({1, 2, 3, 4});
  const auto wav = ReadWav(Bytes(file));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format.formatTag, 1);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_EQ(wav->format.samplesPerSecond, 22050u);
  EXPECT_EQ(wav->format.bitsPerSample, 16);
  EXPECT_EQ(wav->declaredDataSize, 1000000u);
  EXPECT_EQ(wav->data.size(), 8u);
}

// The format chunk declares 400 bytes. Only 144 are kept, yet reading must go on after all 400 for
// the data to be found: two mono samples, 4 bytes, each then doubled into left and right.
TEST(WavReader, AFormatRecordOver144BytesKeepsItsStartAndSkipsTheRest) {
  std::string file =
      Chunk("fmt ", FormatRecord(1, 1, 44100, 16, 400)) + Chunk("data", Samples16({7, 8}));
  const auto wav = ReadWav(Bytes(file));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->record.size(), 144u);
  EXPECT_EQ(wav->data.size(), 4u);
  const auto sound = DecodePcmWav(Bytes(file));
  ASSERT_TRUE(sound);
  EXPECT_EQ(*sound, (MixerSound{7, 7, 8, 8}));
}

TEST(WavReader, ZeroLengthDataIsASoundOfNoFrames) {
  const std::string file = Chunk("fmt ", FormatRecord(1, 1, 44100, 16)) + Chunk("data", "");
  const auto sound = DecodePcmWav(Bytes(file));
  // An empty sound still counts as decoded, unlike a refused file.
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->empty());
}

// Mono samples are copied to both sides. Unsigned 8-bit values are centred on 128 and scaled by
// 256: 0x80 gives 0, 0xff gives 32512 and 0x00 gives -32768. At 22050 Hz each frame yields two,
// the second halfway to the next frame: 0 and 1000 become 0, 500, 1000, 1000, the last being
// repeated for want of a successor.
TEST(PcmConvert, LayoutsBecomeStereoAt44100) {
  struct Case {
    const char* what;
    std::string record;
    std::string data;
    MixerSound expected;
  } cases[] = {
      {"16-bit mono",
       FormatRecord(1, 1, 44100, 16),
       Samples16({1000, -1000}),
       {1000, 1000, -1000, -1000}},
      {"16-bit stereo", FormatRecord(1, 2, 44100, 16), Samples16({1, 2, 3, 4}), {1, 2, 3, 4}},
      {"8-bit unsigned",
       FormatRecord(1, 1, 44100, 8),
       std::string("\x80\xff\x00", 3),
       {0, 0, 127 * 256, 127 * 256, -32768, -32768}},
      {"22050 Hz doubles",
       FormatRecord(1, 1, 22050, 16),
       Samples16({0, 1000}),
       {0, 0, 500, 500, 1000, 1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    const std::string file = Chunk("fmt ", c.record) + Chunk("data", c.data);
    const auto sound = DecodePcmWav(Bytes(file));
    ASSERT_TRUE(sound) << c.what;
    EXPECT_EQ(*sound, c.expected) << c.what;
  }
}

TEST(PcmConvert, RefusesLayoutsItCannotRead) {
  // Each file has both chunks and two bytes of data, so the refusal must come from the format: no
  // channels, a rate of zero, 12-bit samples, or a tag other than PCM.
  const std::string bad[] = {
      Chunk("fmt ", FormatRecord(1, 0, 44100, 16)) + Chunk("data", "ab"),
      Chunk("fmt ", FormatRecord(1, 1, 0, 16)) + Chunk("data", "ab"),
      Chunk("fmt ", FormatRecord(1, 1, 44100, 12)) + Chunk("data", "ab"),
      Chunk("fmt ", FormatRecord(2, 1, 44100, 4)) + Chunk("data", "ab"),  // ADPCM: not here
  };
  for (const std::string& file : bad) EXPECT_FALSE(DecodePcmWav(Bytes(file)));
}

}  // namespace
}  // namespace korv::test
