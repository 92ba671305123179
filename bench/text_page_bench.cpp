// Drawing a full page of text (23 × 16 cells of 26 × 26, bold and shadow on) with a warm
// glyph cache, against a memcpy of the window area.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/stage.h"
#include "platform/headless/headless_backend.h"
#include "text/message_window.h"

namespace korv::bench {
namespace {

constexpr const char* kPage = "text: full page of 23x16 cells, bold and shadow, warm glyph cache";

// Sixteen lines of 23 distinct common characters.
std::vector<std::string> PageLines() {
  std::vector<std::string> lines;
  for (int line = 0; line < 16; ++line) {
    std::string text;
    for (int cell = 0; cell < 23; ++cell) {
      const int n = line * 23 + cell;
      text += static_cast<char>(0xB0 + n / 94);
      text += static_cast<char>(0xA1 + n % 94);
    }
    lines.push_back(text);
  }
  return lines;
}

void DrawPage(benchmark::State& state) {
  HeadlessOptions options;
  TempDir dir("text-page-bench");
  options.gameDir = dir.Path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  engine->startup.screenWidth = 640;
  engine->startup.screenHeight = 480;
  CreateScreenSurfaces(*engine);
  RestorePassSettings(*engine);
  engine->text.fontSetting = "WenQuanYi Micro Hei Mono";
  ResetMessageWindow(*engine);
  MessageWindow& w = engine->text;
  // Seventeen lines of 27 pixels, so sixteen full lines fit without overflowing the page.
  w.lines = 17;
  w.pitchY = 27;
  w.speed = 0;
  const std::vector<std::string> lines = PageLines();
  auto page = [&] {
    w.column = w.line = 0;
    engine->log.current.clear();
    for (const std::string& line : lines) DisplayText(*engine, line);
  };
  page();  // the cache is warm from here on
  for (auto _ : state) {
    page();
    benchmark::DoNotOptimize(engine->stage.displayFrame.pixels.data());
  }
}

void CopyWindowArea(benchmark::State& state) {
  std::vector<std::uint8_t> from(640 * 480 * 3, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  Register(
      Ours(kPage),
      [](benchmark::State& state) {
        DrawPage(state);
        SetTarget(state, 5);
      },
      "")
      ->Unit(benchmark::kMicrosecond);
  Register(Reference(kPage), CopyWindowArea, "memcpy of the 640x480 window area")
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace korv::bench
