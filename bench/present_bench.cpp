// Presenting the DisplayFrame: a full 800×600 frame converted and painted unscaled, and the
// same frame scaled smoothly to a 1920×1080 full screen, each against a memcpy of the bytes
// that reach the screen. The painting goes to an image surface the size of the target (the
// transfer to the X server is not part of it).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "platform/gtk/gtk_picture.h"

namespace korv::bench {
namespace {

constexpr int kFrameWidth = 800, kFrameHeight = 600;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

struct Frame {
  std::vector<std::uint8_t> pixels;
  FrameView view;
  Frame() {
    const int stride = (kFrameWidth * 3 + 3) & ~3;
    pixels.resize(static_cast<std::size_t>(stride) * kFrameHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    view = FrameView{pixels.data(), kFrameWidth, kFrameHeight, stride};
  }
};

void Present(benchmark::State& state, int targetWidth, int targetHeight) {
  Frame frame;
  WindowPicture picture;
  picture.Resize(kFrameWidth, kFrameHeight);
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, targetWidth, targetHeight);
  const Rect whole{0, 0, kFrameWidth - 1, kFrameHeight - 1};
  for (auto _ : state) {
    picture.Update(frame.view, whole, targetWidth, targetHeight);
    cairo_t* cr = cairo_create(screen);
    picture.Paint(cr, targetWidth, targetHeight);
    cairo_destroy(cr);
    cairo_surface_flush(screen);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(screen));
  }
  cairo_surface_destroy(screen);
}

void Copy(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_PresentWindow(benchmark::State& state) { Present(state, kFrameWidth, kFrameHeight); }
void BM_PresentWindowMemcpy(benchmark::State& state) {
  Copy(state, std::size_t{kFrameWidth} * kFrameHeight * 4);
}
void BM_PresentFullScreen(benchmark::State& state) {
  Present(state, kScreenWidth, kScreenHeight);
}
void BM_PresentFullScreenMemcpy(benchmark::State& state) {
  Copy(state, std::size_t{kScreenWidth} * kScreenHeight * 4);
}

BENCHMARK(BM_PresentWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentWindowMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentFullScreenMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool registered =
    (AddComparison({.title = "present: 800x600 frame to the window",
                    .korvBenchmark = "BM_PresentWindow",
                    .referenceBenchmark = "BM_PresentWindowMemcpy",
                    .korvLabel = "korv convert + paint",
                    .referenceLabel = "reference memcpy of the window's bytes",
                    .targetRatio = 4,
                    .statementsPerIteration = 0,
                    .countingNote = {}}),
     AddComparison({.title = "present: 800x600 frame scaled to a 1920x1080 full screen",
                    .korvBenchmark = "BM_PresentFullScreen",
                    .referenceBenchmark = "BM_PresentFullScreenMemcpy",
                    .korvLabel = "korv convert + smooth scale + bars",
                    .referenceLabel = "reference memcpy of the screen's bytes",
                    .targetRatio = 8,
                    .statementsPerIteration = 0,
                    .countingNote = {}}),
     true);

}  // namespace
}  // namespace korv::bench
