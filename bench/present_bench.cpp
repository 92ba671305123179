// Presenting the DisplayFrame: a full 800×600 frame converted and painted unscaled, and the
// same frame scaled smoothly to a 1920×1080 full screen, each against a memcpy of the bytes
// that reach the screen. The painting goes to an image surface the size of the target (the
// transfer to the X server is not part of it). And, with a display, what a click wait costs
// the processor while it sits idle with timer 1 running, inside and outside a player wait.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include "bench_support.h"
#include "platform/gtk/gtk_backend.h"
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
  const Rect whole{0, 0, kFrameWidth, kFrameHeight};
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
void BM_PresentFullScreen(benchmark::State& state) { Present(state, kScreenWidth, kScreenHeight); }
void BM_PresentFullScreenMemcpy(benchmark::State& state) {
  Copy(state, std::size_t{kScreenWidth} * kScreenHeight * 4);
}

constexpr char kWindowTitle[] = "present: 800x600 frame to the window";
constexpr char kFullTitle[] = "present: 800x600 frame scaled to a 1920x1080 full screen";

const bool registeredPresent = [] {
  const auto us = benchmark::kMicrosecond;
  Register(
      Ours(kWindowTitle),
      [](benchmark::State& s) {
        BM_PresentWindow(s);
        SetTarget(s, 4);
      },
      "korv convert + paint")
      ->Unit(us)
      ->UseRealTime();
  Register(Reference(kWindowTitle), BM_PresentWindowMemcpy, "memcpy of the window's bytes")
      ->Unit(us)
      ->UseRealTime();
  Register(
      Ours(kFullTitle),
      [](benchmark::State& s) {
        BM_PresentFullScreen(s);
        SetTarget(s, 2);
      },
      "korv convert + smooth scale + bars")
      ->Unit(us)
      ->UseRealTime();
  Register(Reference(kFullTitle), BM_PresentFullScreenMemcpy, "memcpy of the screen's bytes")
      ->Unit(us)
      ->UseRealTime();
  return true;
}();

// User plus system time of this process so far, in seconds, from /proc/self/stat.
double ProcessCpuSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t close = line.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15 are the times
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

constexpr int kIdleSeconds = 20;
constexpr char kIdleTitle[] = "idle click wait, % of one core: 2 ms pumps, timer 1 (30 ms)";

// A click wait's loop, pumping with a 2 ms sleep, for kIdleSeconds of wall time.
void IdleWait(benchmark::State& state, bool insideWait) {
  if (!GtkBackend::Available()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  TempDir game("idle");
  GtkBackend backend(game.Path());
  Window& window = backend;
  window.Show();
  window.StartTimer(1, 30);
  if (insideWait) window.BeginPlayerWait();
  double percent = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    const auto end = begin + std::chrono::seconds(kIdleSeconds);
    while (std::chrono::steady_clock::now() < end) window.PumpOneMessage(PumpSleep::kTwoMs);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    percent = 100 * (ProcessCpuSeconds() - cpuBefore) / wall;
  }
  if (insideWait) window.EndPlayerWait();
  window.StopTimer(1);
  window.Destroy();
  // The table compares the processor shares, not the (equal) wall times.
  state.counters["figure"] = percent;
  state.SetLabel(std::string(insideWait ? "inside a player wait" : "outside a wait") + ", over " +
                 std::to_string(kIdleSeconds) + " s" +
                 (insideWait ? "; target: under 2% of one core" : ""));
}

void BM_IdleInsideWait(benchmark::State& state) { IdleWait(state, true); }
void BM_IdleOutsideWait(benchmark::State& state) { IdleWait(state, false); }
BENCHMARK(BM_IdleInsideWait)
    ->Name(Ours(kIdleTitle))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_IdleOutsideWait)
    ->Name(Reference(kIdleTitle))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace korv::bench
