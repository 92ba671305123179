// Skip mode through a generated game of 20 000 pages headless ("n" at the first page wait
// starts it), against the same game with every text line replaced by a plain assignment
// (the interpreter's share). The time spent presenting to the window is measured apart.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/engine.h"
#include "core/startup.h"
#include "platform/codepage.h"
#include "platform/forwarding_window.h"
#include "platform/headless/headless_backend.h"

namespace korv::bench {
namespace {

constexpr int kPages = 20000;
constexpr const char* kTitle = "skip mode: 20 000 pages of two lines, headless";

using Clock = std::chrono::steady_clock;

std::string Game(bool withText) {
  std::string script = "*define\ngame\n*start\n";
  // Two lines of 20 cells a page, the second ending in the page wait.
  const std::string line = Utf8ToCp936("春眠不觉晓处处闻啼鸟夜来风雨声花落知多少春眠不觉晓处");
  for (int page = 0; page < kPages; ++page) {
    if (withText)
      script += line + "\n" + line + "\\\n";
    else
      script += "mov %1," + std::to_string(page) + "\nmov %2,1\n";
  }
  return script + "end\n";
}

// The headless window, with the time spent in Present added up.
class TimedWindow : public ForwardingWindow {
 public:
  explicit TimedWindow(HeadlessBackend& backend) : ForwardingWindow(backend) {}
  void Present(const FrameView& f, const Rect& r) override {
    const auto start = Clock::now();
    ForwardingWindow::Present(f, r);
    presenting += Clock::now() - start;
  }
  Clock::duration presenting{};
};

void Run(benchmark::State& state, bool withText) {
  TempDir game(withText ? "skip-bench" : "skip-bench-reference");
  game.Write("0.txt", Game(withText));
  double presentingSeconds = 0;
  std::int32_t lastPage = -1;
  for (auto _ : state) {
    HeadlessOptions options;
    options.gameDir = game.Path();
    options.inputText = "key n\n";
    options.maxTimeMs = 100'000'000;
    HeadlessBackend backend(options);
    TimedWindow window(backend);
    Platform platform = backend.platform();
    Platform timed{window, platform.clock, platform.dialogs, platform.transcript, platform.files};
    timed.audio = platform.audio;
    timed.fonts = platform.fonts;
    std::size_t pages = 0;
    const int status = RunGame(timed, [&](const Engine& engine) {
      pages = engine.log.pages.size();
      lastPage = engine.vars.num[1];
    });
    presentingSeconds += std::chrono::duration<double>(window.presenting).count();
    if (status != 0 || (withText && pages == 0) || (!withText && lastPage != kPages - 1)) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                                               benchmark::Counter::kIsRate);
  state.counters["present_s"] = presentingSeconds / static_cast<double>(state.iterations());
  state.SetLabel(withText ? "text drawn cell by cell, page waits passed by skip mode"
                          : "two assignments a page instead of the text");
}

void BM_SkipPages(benchmark::State& state) { Run(state, true); }
void BM_SkipReference(benchmark::State& state) { Run(state, false); }

const bool registered = [] {
  benchmark::RegisterBenchmark(Ours(kTitle).c_str(), BM_SkipPages)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark(Reference(kTitle).c_str(), BM_SkipReference)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace korv::bench
