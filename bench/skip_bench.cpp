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
class TimedWindow : public Window {
 public:
  explicit TimedWindow(HeadlessBackend& backend) : b_(backend) {}
  void SetEventHandler(std::function<void(const WindowEvent&)> h) override {
    b_.SetEventHandler(std::move(h));
  }
  void SetClientSize(int w, int h) override { b_.SetClientSize(w, h); }
  void SetCaption(std::string_view t) override { b_.SetCaption(t); }
  void Show() override { b_.Show(); }
  void Present(const FrameView& f, const Rect& r) override {
    const auto start = Clock::now();
    b_.Present(f, r);
    presenting += Clock::now() - start;
  }
  bool PumpOneMessage(PumpSleep s) override { return b_.PumpOneMessage(s); }
  bool TakePendingEvent(EventType t) override { return b_.TakePendingEvent(t); }
  void DiscardPendingEvents(EventType t) override { b_.DiscardPendingEvents(t); }
  void PostEvent(const WindowEvent& e) override { b_.PostEvent(e); }
  bool IsKeyDown(int k) override { return b_.IsKeyDown(k); }
  void StartTimer(int id, int ms) override { b_.StartTimer(id, ms); }
  void StopTimer(int id) override { b_.StopTimer(id); }
  void BeginPlayerWait() override { b_.BeginPlayerWait(); }
  void EndPlayerWait() override { b_.EndPlayerWait(); }
  bool SeenOnlyAtWaits() const override { return b_.SeenOnlyAtWaits(); }
  void BeginEngineTransition() override { b_.BeginEngineTransition(); }
  void EndEngineTransition() override { b_.EndEngineTransition(); }
  void WhileBusy() override { b_.WhileBusy(); }
  void Destroy() override { b_.Destroy(); }
  Clock::duration presenting{};

 private:
  HeadlessBackend& b_;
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
