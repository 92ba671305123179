// A movie's pictures: 640x480 MPEG-1 decoded on the player's thread and converted to 24-bit
// BGR at the shown size by the taker, against FFmpeg decoding the same file alone (one thread, no
// conversion); and a minute of a movie played against its sound. The clips are made by
// ffmpeg when the benchmarks start.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "audio/mixer.h"
#include "bench_support.h"
#include "platform/movie_decoder.h"
#include "platform/sdl/sdl_audio.h"

namespace korv::bench {
namespace {

constexpr char kTitle[] = "movie: 10 s of 640x480 MPEG-1 decoded and converted";
// The ffmpeg command lines spell the size out as 640x480, so a change here must be made there as
// well.
constexpr int kWidth = 640, kHeight = 480;

// The clip is made on the first call and shared by both decoding benchmarks, which call this
// before their timed loops. An empty path means ffmpeg failed; that result is kept too, so the
// command is not tried again. The folder is static because the file must outlast the call.
const std::filesystem::path& Clip() {
  static TempDir folder("movie-bench");
  static const std::filesystem::path path = [] {
    const std::filesystem::path out = folder.Path() / "bench.mpg";
    // Input comes from /dev/null so that ffmpeg cannot wait on the terminal, and -y lets it write
    // over an existing file without asking.
    const std::string line =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=10 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100:duration=10 -c:v mpeg1video -b:v 2M -c:a mp2 '" +
        out.string() + "' </dev/null >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) return std::filesystem::path();
    return out;
  }();
  return path;
}

// Every picture taken in order, as a movie looked at as often as its pictures come.
void BM_MovieOurs(benchmark::State& state) {
  if (Clip().empty()) return state.SkipWithError("ffmpeg cannot make the clip");
  int pictures = 0;
  for (auto _ : state) {
    // Opening is inside the timed loop, as it is in BM_MovieReference, so both sides pay for it on
    // every pass.
    auto decoder = MovieDecoder::Open(Clip(), kWidth, kHeight, false);
    if (!decoder) return state.SkipWithError("the decoder refuses the clip");
    MoviePicture picture;
    pictures = 0;
    // The clip has 25 pictures a second, so one is due every 1000 / 25 = 40 ms: t runs 0, 40, 80
    // and so on. A larger step would pass over pictures, and the work would no longer match the
    // reference.
    for (std::int64_t t = 0; !decoder->PicturesEnded(t); t += 40)
      if (decoder->TakePicture(t, picture)) ++pictures;
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  // The count is reset on each pass, so this is the last pass's figure; 10 s at 25 a second make
  // about 250.
  state.counters["pictures"] = pictures;
  state.SetLabel("decoded on the player's thread, swscale to BGR at 640x480 by the taker");
  SetTarget(state, 1.3);
}

void BM_MovieReference(benchmark::State& state) {
  if (Clip().empty()) return state.SkipWithError("ffmpeg cannot make the clip");
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, Clip().c_str(), nullptr, nullptr) < 0)
      return state.SkipWithError("FFmpeg cannot open the clip");
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    // Besides the stream's index this fills in codec, the decoder that suits it. The index later
    // keeps the sound packets away from that decoder.
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    // Has to be set before avcodec_open2, which sets up the decoder's threading.
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    // A packet may yield no picture or several, so this takes frames until the decoder returns an
    // error code, which here means that it wants more input or is drained.
    auto receive = [&] {
      while (avcodec_receive_frame(context, frame) >= 0) {
        ++pictures;
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      // Sound packets are read but not decoded. Each packet is released whether it was used or
      // not, since av_read_frame hands out a new reference every time.
      if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0) receive();
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended. It then gives up the pictures it
    // still holds back for reordering, which would otherwise go uncounted.
    avcodec_send_packet(context, nullptr);
    receive();
    benchmark::DoNotOptimize(pictures);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  }
  state.SetLabel("FFmpeg's decoder alone, one thread, no conversion");
}

// What the conversion alone costs: one decoded picture converted 250 times.
void BM_MovieConversion(benchmark::State& state) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kWidth;
  frame->height = kHeight;
  // The format and both sizes must be set first, as the buffer is laid out from them. The
  // alignment of 32 can make a row longer than its visible width, so the code below goes by
  // linesize.
  av_frame_get_buffer(frame, 32);
  // In yuv420p the two colour planes have half the height: 480 rows for plane 0, 240 each for
  // planes 1 and 2. The fill also covers the padding at the end of a row.
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < (plane == 0 ? kHeight : kHeight / 2); ++y)
      for (int x = 0; x < frame->linesize[plane]; ++x)
        frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(x + y);
  // Source and target sizes are equal, so only the pixel format changes. The context is made
  // outside the timed loop and used again for every conversion.
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 3);
  // BGR24 is a packed format, so one plane takes everything, with rows of 640 × 3 = 1920 bytes.
  std::uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {kWidth * 3, 0, 0, 0};
  for (auto _ : state) {
    // 250 is the number of pictures in the 10 s clip, so the result can be set beside the decoding
    // figures.
    for (int i = 0; i < 250; ++i)
      sws_scale(scaler, frame->data, frame->linesize, 0, kHeight, planes, strides);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(scaler);
  av_frame_free(&frame);
  state.SetLabel("swscale 640x480 yuv420p to BGR24, 250 times (the part ours adds)");
}

// User and system time of all threads together, so it can grow faster than the clock on the wall.
double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A 60 s movie played as the desktop plays it: the sound through the mixer into SDL's
// (dummy) device as the clock, pictures taken at that clock every 5 ms. Figures: how far the
// shown picture lags the sound at its worst, and the cores the whole process used
// meanwhile.
void BM_MovieDrift(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  static TempDir folder("movie-drift");
  const std::filesystem::path clip = folder.Path() / "long.mpg";
  const std::string line =
      "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=60 -f lavfi -i "
      "sine=frequency=440:sample_rate=44100:duration=60 -c:v mpeg1video -b:v 2M -c:a mp2 '" +
      clip.string() + "' </dev/null >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) return state.SkipWithError("ffmpeg cannot make the clip");
  for (auto _ : state) {
    SdlAudio device;
    Mixer mixer;
    if (!mixer.Attach(&device)) return state.SkipWithError("no SDL audio device");
    auto decoder = MovieDecoder::Open(clip, kWidth, kHeight, true);
    if (!decoder || !decoder->HasSound()) return state.SkipWithError("the decoder refuses it");
    {
      // The audio callback runs on another thread and reads the voice, so it is filled in under
      // the lock. The block lets go of the lock before the playing loop begins.
      AudioLock lock(&device);
      MixerVoice& voice = mixer.Voice(Mixer::kMovieVoice);
      voice.stream = decoder->Sound();
      voice.running = true;
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::int64_t worstLag = 0, position = 0;
    MoviePicture picture;
    // The sound is the clock: each turn reads its position and asks for the picture due then, so
    // pictures follow the sound even if the device runs fast or slow.
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      bool running;
      {
        // Only the flag is copied under the lock; taking and converting a picture happens outside
        // it, so the callback is not held up.
        AudioLock lock(&device);
        running = mixer.Voice(Mixer::kMovieVoice).running;
      }
      position = decoder->SoundPositionMs();
      // Lag is measured only when a new picture arrives: one due at 1000 ms and taken at sound
      // position 1007 gives 7. Starting from 0, the maximum ignores pictures that come early.
      if (decoder->TakePicture(position, picture))
        worstLag = std::max(worstLag, position - picture.timeMs);
      // Both must be over, the voice and the pictures, as either may finish first.
      if (!running && decoder->PicturesEnded(position)) break;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["picture_lag_ms"] = static_cast<double>(worstLag);
    // CPU seconds over wall seconds: 30 s of work during a 60 s film would give 0.5.
    state.counters["cores"] = (CpuSeconds() - cpuStart) / wall;
    // Done while the decoder whose stream the voice was given still exists; at the end of the pass
    // the decoder goes first, then the mixer, then the device.
    mixer.Detach();
  }
  ::unsetenv("SDL_AUDIODRIVER");
  state.SetLabel(
      "60 s of 640x480 MPEG-1 with sound over SDL's dummy device (aim: lag < 40 ms, "
      "cores <= 1)");
}

// One pass lasts as long as the film, about a minute, so the count is fixed at one.
BENCHMARK(BM_MovieDrift)
    ->Name("movie: 60 s played against its sound")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_MovieConversion)
    ->Name("movie: the conversion alone, 250 pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MovieOurs)->Name(Ours(kTitle))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieReference)->Name(Reference(kTitle))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korv::bench
