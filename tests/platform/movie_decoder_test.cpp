// The movie decoder over clips made by ffmpeg at test time.
#include "platform/movie_decoder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/movie_clips.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using test::MovieClip;

// The clips are made once for the whole suite, because running ffmpeg for each test would be slow.
// Tests also write files of their own into the same folder, so a new file needs a name no other
// test uses.
class MovieDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("korv-movie-decoder-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    for (const MovieClip* clip : {&test::kMpegClip, &test::kAviClip, &test::kOddClip})
      ASSERT_TRUE(test::MakeMovieClip(folder_, *clip)) << clip->name;
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static fs::path Path(const std::string& name) { return folder_ / name; }

  // Every picture shown when the movie is looked at every stepMs until it ends.
  static std::vector<MoviePicture> PlayThrough(MovieDecoder& decoder, int stepMs,
                                               std::int64_t* endedAt = nullptr) {
    // The limit of 10000 ms stops the loop if the decoder never reports an end. endedAt is then
    // left as it was, which is why callers start it at -1. The picture is taken before the end is
    // checked, so one that is due at the last step is still kept.
    std::vector<MoviePicture> shown;
    for (std::int64_t t = 0; t < 10000; t += stepMs) {
      MoviePicture picture;
      if (decoder.TakePicture(t, picture)) shown.push_back(std::move(picture));
      if (decoder.PicturesEnded(t)) {
        if (endedAt != nullptr) *endedAt = t;
        break;
      }
    }
    return shown;
  }

  // Static because the suite's set-up and tear-down run without a fixture object.
  static inline fs::path folder_;
};

TEST_F(MovieDecoderTest, EveryClipPlaysItsPicturesInOrderAtTheAskedSizeAndEndsAfterTwoSeconds) {
  for (const MovieClip* clip : {&test::kMpegClip, &test::kAviClip, &test::kOddClip}) {
    SCOPED_TRACE(clip->name);
    auto decoder = MovieDecoder::Open(Path(clip->name), 200, 150, true);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->HasSound(), clip->sound);
    std::int64_t endedAt = -1;
    const std::vector<MoviePicture> shown = PlayThrough(*decoder, 10, &endedAt);
    // 25 pictures a second, looked at every 10 ms: each shown once.
    EXPECT_EQ(shown.size(), 50u);
    // The last picture starts at 49 × 40 = 1960 ms and keeps its own 40 ms, so the movie ends at
    // 2000 ms and not when that picture appears.
    EXPECT_EQ(endedAt, 2000);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].width, 200);
      EXPECT_EQ(shown[i].height, 150);
      // Pictures come scaled to the size given to Open, at 3 bytes a pixel: 200 × 150 × 3 = 90000
      // bytes.
      EXPECT_EQ(shown[i].pixels.size(), 200u * 150u * 3u);
      EXPECT_EQ(shown[i].timeMs, static_cast<std::int64_t>(i) * 40);
    }
  }
}

TEST_F(MovieDecoderTest, ANameIsAlwaysAFileNeverAnotherProtocol) {
  // FFmpeg reads a prefix such as "pipe:" as a protocol; here it is part of a file name, and the
  // copied clip must open.
  fs::copy_file(Path(test::kMpegClip.name), Path("pipe:0.mpg"));
  EXPECT_NE(MovieDecoder::Open(Path("pipe:0.mpg"), 160, 120, false), nullptr);
  // A playlist may name local files only.
  std::ofstream(Path("list.m3u8")) << "#EXTM3U\n#EXTINF:2,\nhttp://127.0.0.1:9/clip.mpg\n";
  EXPECT_EQ(MovieDecoder::Open(Path("list.m3u8"), 160, 120, false), nullptr);
}

TEST_F(MovieDecoderTest, PicturesWhoseTimeHasPassedAreDropped) {
  auto decoder = MovieDecoder::Open(Path(test::kMpegClip.name), 160, 120, false);
  ASSERT_NE(decoder, nullptr);
  MoviePicture picture;
  ASSERT_TRUE(decoder->TakePicture(0, picture));
  EXPECT_FALSE(decoder->TakePicture(39, picture));  // still the first one's time
  // The jump from 39 to 1000 ms passes the pictures at 40 to 960 ms. They are skipped, and the one
  // due at 1000 ms comes back.
  ASSERT_TRUE(decoder->TakePicture(1000, picture));
  EXPECT_EQ(picture.timeMs, 1000);
  EXPECT_FALSE(decoder->PicturesEnded(1000));
  // Far beyond the end the last picture is still handed out, since it had not been shown yet. Its
  // own time, 1960 ms, is reported, not the time asked for.
  ASSERT_TRUE(decoder->TakePicture(5000, picture));
  EXPECT_EQ(picture.timeMs, 1960);
  EXPECT_TRUE(decoder->PicturesEnded(5000));
}

TEST_F(MovieDecoderTest, TheSameTimesGiveTheSameBytesOnEveryRunAndAfterARewind) {
  auto first = MovieDecoder::Open(Path(test::kAviClip.name), 160, 120, true);
  auto second = MovieDecoder::Open(Path(test::kAviClip.name), 160, 120, true);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const auto a = PlayThrough(*first, 30);
  const auto b = PlayThrough(*second, 30);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].pixels, b[i].pixels) << i;
  // Without this check a clip of identical pictures would pass the comparisons whatever the
  // decoder returned.
  EXPECT_NE(a.front().pixels, a.back().pixels);  // the test picture moves
  // After a rewind the times start from 0 again, so PlayThrough can be run on the same decoder.
  ASSERT_TRUE(first->Rewind());
  const auto again = PlayThrough(*first, 30);
  ASSERT_EQ(again.size(), a.size());
  EXPECT_EQ(again.front().pixels, a.front().pixels);
  EXPECT_EQ(again.back().pixels, a.back().pixels);
}

TEST_F(MovieDecoderTest, SoundComesInTheMixersFormatForTheWholeMovie) {
  for (const MovieClip* clip : {&test::kMpegClip, &test::kAviClip}) {
    SCOPED_TRACE(clip->name);
    auto decoder = MovieDecoder::Open(Path(clip->name), 160, 120, true);
    ASSERT_NE(decoder, nullptr);
    auto sound = decoder->Sound();
    ASSERT_NE(sound, nullptr);
    // Sound is interleaved stereo. Read counts in frames, a left and right pair each, so the block
    // holds 2 × 1024 samples and got frames are got * 2 values.
    std::vector<std::int16_t> all, block(2 * 1024);
    for (int got; (got = sound->Read(block.data(), 1024)) > 0;)
      all.insert(all.end(), block.begin(), block.begin() + got * 2);
    // Two seconds at 44100 Hz (MPEG audio pads its last frame).
    EXPECT_GE(all.size() / 2, 88000u);
    // Two seconds are 2 × 44100 = 88200 frames; the range leaves room for padding by the audio
    // codec.
    EXPECT_LE(all.size() / 2, 90000u);
    // One eighth of the 16-bit full scale is about 4096, so a peak above 3000 shows real sound,
    // with some allowance for lossy coding.
    EXPECT_GT(*std::max_element(all.begin(), all.end()), 3000);  // the tone is at 1/8 of full scale
    // The position follows the frames that were read: 88200 frames would give 88200 × 1000 / 44100
    // = 2000 ms.
    EXPECT_EQ(decoder->SoundPositionMs(), static_cast<std::int64_t>(all.size() / 2 * 1000 / 44100));
  }
  auto silent = MovieDecoder::Open(Path(test::kOddClip.name), 160, 120, true);
  ASSERT_NE(silent, nullptr);
  // Asking for sound from a clip that has none is no error: the movie opens and Sound returns
  // null.
  EXPECT_EQ(silent->Sound(), nullptr);
  // Without withSound the sound of a file is not decoded.
  auto unheard = MovieDecoder::Open(Path(test::kMpegClip.name), 160, 120, false);
  ASSERT_NE(unheard, nullptr);
  EXPECT_FALSE(unheard->HasSound());
}

TEST_F(MovieDecoderTest, FilesThatAreNoMoviesAreRefusedAndATruncatedOneEndsEarly) {
  std::ifstream in(Path(test::kMpegClip.name), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(Path("half.mpg"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  // Forty bytes are too few for a picture, so a movie's extension and first bytes are not enough
  // to be accepted.
  std::ofstream(Path("head.mpg"), std::ios::binary) << whole.substr(0, 40);
  std::ofstream(Path("text.avi"), std::ios::binary) << "not a movie at all\n";
  std::ofstream(Path("empty.mpg"), std::ios::binary);
  // The sox program must be installed for this test. It writes a valid sound file with no
  // pictures, which must be refused as a movie.
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + Path("tone.wav").string() +
                         "' synth 1 sine 440 2>/dev/null")
                            .c_str()),
            0);
  for (const char* name : {"missing.mpg", "text.avi", "empty.mpg", "head.mpg", "tone.wav"})
    EXPECT_EQ(MovieDecoder::Open(Path(name), 160, 120, true), nullptr) << name;
  auto half = MovieDecoder::Open(Path("half.mpg"), 160, 120, true);
  ASSERT_NE(half, nullptr);
  std::int64_t endedAt = -1;
  const auto shown = PlayThrough(*half, 10, &endedAt);
  // A cut file plays what it holds, fewer than the full 50 pictures, and then reports its end; an
  // endedAt still at -1 would mean that PlayThrough ran to its limit.
  EXPECT_GT(shown.size(), 5u);
  EXPECT_LT(shown.size(), 50u);
  EXPECT_GT(endedAt, 0);
  auto sound = half->Sound();
  std::vector<std::int16_t> block(2 * 4096);
  // The loop only has to finish: sound from the cut file must come to an end too.
  while (sound != nullptr && sound->Read(block.data(), 4096) > 0) {
  }
}

}  // namespace
}  // namespace korv
