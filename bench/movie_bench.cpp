// A movie's pictures: 640x480 MPEG-1 decoded on the player's thread and converted to 24-bit
// BGR at the shown size, against FFmpeg decoding the same file alone (one thread, no
// conversion). The clip is made by ffmpeg when the benchmark starts.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/movie_decoder.h"

namespace korv::bench {
namespace {

constexpr char kTitle[] = "movie: 10 s of 640x480 MPEG-1 decoded and converted";
constexpr int kWidth = 640, kHeight = 480;

const std::filesystem::path& Clip() {
  static TempDir folder("movie-bench");
  static const std::filesystem::path path = [] {
    const std::filesystem::path out = folder.Path() / "bench.mpg";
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
    auto decoder = MovieDecoder::Open(Clip(), kWidth, kHeight, false);
    if (!decoder) return state.SkipWithError("the decoder refuses the clip");
    MoviePicture picture;
    pictures = 0;
    for (std::int64_t t = 0; !decoder->PicturesEnded(t); t += 40)
      if (decoder->TakePicture(t, picture)) ++pictures;
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.counters["pictures"] = pictures;
  state.SetLabel("the player's thread, swscale to BGR at 640x480");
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
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    auto receive = [&] {
      while (avcodec_receive_frame(context, frame) >= 0) {
        ++pictures;
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0) receive();
      av_packet_unref(packet);
    }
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
  av_frame_get_buffer(frame, 32);
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < (plane == 0 ? kHeight : kHeight / 2); ++y)
      for (int x = 0; x < frame->linesize[plane]; ++x)
        frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(x + y);
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 3);
  std::uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {kWidth * 3, 0, 0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 250; ++i)
      sws_scale(scaler, frame->data, frame->linesize, 0, kHeight, planes, strides);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(scaler);
  av_frame_free(&frame);
  state.SetLabel("swscale 640x480 yuv420p to BGR24, 250 times (the part ours adds)");
}

BENCHMARK(BM_MovieConversion)
    ->Name("movie: the conversion alone, 250 pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MovieOurs)->Name(Ours(kTitle))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieReference)->Name(Reference(kTitle))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korv::bench
