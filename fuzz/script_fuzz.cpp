// Script text from outside: any bytes as 0.txt of a game, run headless on a short budget
// with no input. RunGame must return a status whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "core/startup.h"
#include "fuzz_game_folder.h"
#include "platform/headless/headless_backend.h"

namespace {

// The first pass pauses 500 + 5 virtual ms between the definition block and *start; the
// script's own budget is 200 ms on top, or nothing after the definition block would run.
constexpr std::uint32_t kStartPauseMs = 505;
constexpr std::uint32_t kBudgetMs = 200;
// Busy loops cost a virtual ms per 4096 statements, which under the sanitizers is tens of
// seconds for the whole budget; they stop after this many busy ticks instead.
constexpr int kBusyTicks = 32;

// The headless window with a cap on busy ticks; everything else goes straight through.
class BusyCappedWindow final : public korv::Window {
 public:
  explicit BusyCappedWindow(korv::Window& inner) : inner_(inner) {}

  void SetEventHandler(std::function<void(const korv::WindowEvent&)> handler) override {
    inner_.SetEventHandler(std::move(handler));
  }
  void SetClientSize(int width, int height) override { inner_.SetClientSize(width, height); }
  void SetCaption(std::string_view text) override { inner_.SetCaption(text); }
  void Show() override { inner_.Show(); }
  void Present(const korv::FrameView& frame, const korv::Rect& area) override {
    inner_.Present(frame, area);
  }
  bool PumpOneMessage(korv::PumpSleep sleep) override { return inner_.PumpOneMessage(sleep); }
  bool TakePendingEvent(korv::EventType type) override { return inner_.TakePendingEvent(type); }
  void DiscardPendingEvents(korv::EventType type) override { inner_.DiscardPendingEvents(type); }
  void PostEvent(const korv::WindowEvent& event) override { inner_.PostEvent(event); }
  bool IsKeyDown(int keyCode) override { return inner_.IsKeyDown(keyCode); }
  void StartTimer(int id, int intervalMs) override { inner_.StartTimer(id, intervalMs); }
  void StopTimer(int id) override { inner_.StopTimer(id); }
  void BeginPlayerWait() override { inner_.BeginPlayerWait(); }
  void EndPlayerWait() override { inner_.EndPlayerWait(); }
  void WhileBusy() override {
    if (++ticks_ > kBusyTicks) throw korv::RunStop{korv::RunStop::Reason::kTimeout};
    inner_.WhileBusy();
  }
  void Destroy() override { inner_.Destroy(); }

 private:
  korv::Window& inner_;
  int ticks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korv::fuzz::GameFolder folder;
  folder.Reset(data, size);
  korv::HeadlessOptions options;
  options.gameDir = folder.Path();
  options.maxTimeMs = kStartPauseMs + kBudgetMs;
  korv::HeadlessBackend backend(options);
  korv::Platform& inner = backend.platform();
  BusyCappedWindow window(inner.window);
  korv::Platform platform{window, inner.clock, inner.dialogs, inner.transcript, inner.files};
  korv::RunGame(platform);
  return 0;
}
