// Runs a game in-process over the headless backend with a window in between that can post
// menu commands and window events at chosen moments (the n-th wait for the player, or a
// virtual time), and keeps the picture the window showed at the start of each such wait.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/startup.h"
#include "platform/forwarding_window.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"

namespace korv::test {

struct HeldPicture {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> pixels;  // bottom-up, blue-green-red
  // Red, green, blue at (x, y) counted from the top.
  std::array<int, 3> At(int x, int y) const {
    const std::uint8_t* p = pixels.data() + std::size_t(height - 1 - y) * stride + x * 3;
    return {p[2], p[1], p[0]};
  }
};

struct Injection {
  int atWait = 0;          // post when the n-th player wait begins (1 = the first); 0: by time
  std::uint32_t atMs = 0;  // else: post at the first pump at or after this virtual time
  WindowEvent event;
};

inline WindowEvent MenuEvent(int id) {
  return WindowEvent{.type = EventType::kMenuCommand, .value = id};
}

class InjectingWindow : public ForwardingWindow {
 public:
  InjectingWindow(HeadlessBackend& backend, std::vector<Injection> injections)
      : ForwardingWindow(backend), backend_(backend), injections_(std::move(injections)) {}

  bool PumpOneMessage(PumpSleep s) override {
    for (Injection& i : injections_)
      if (i.atWait == 0 && i.atMs != kDone && backend_.NowMs() >= i.atMs) {
        backend_.PostEvent(i.event);
        i.atMs = kDone;
      }
    return backend_.PumpOneMessage(s);
  }
  void BeginPlayerWait() override {
    backend_.BeginPlayerWait();
    ++waits_;
    const FrameView view = backend_.HeldFrame();
    HeldPicture picture{view.width, view.height, view.stride, {}};
    if (view.pixels != nullptr)
      picture.pixels.assign(view.pixels, view.pixels + std::size_t(view.stride) * view.height);
    pictures.push_back(std::move(picture));
    for (const Injection& i : injections_)
      if (i.atWait == waits_) backend_.PostEvent(i.event);
  }

  std::vector<HeldPicture> pictures;  // one per player wait, as it began

 private:
  static constexpr std::uint32_t kDone = 0xFFFFFFFFu;
  HeadlessBackend& backend_;
  std::vector<Injection> injections_;
  int waits_ = 0;
};

struct WaitRun {
  int status = -1;
  std::string transcript;  // UTF-8
  std::array<std::int32_t, kVariableCount> num{};
  std::vector<std::uint8_t> readFlags;
  std::vector<HeldPicture> pictures;
};

inline WaitRun RunWithInjections(const GameFolder& folder, const std::string& input,
                                 std::vector<Injection> injections = {},
                                 std::uint32_t maxTimeMs = 600000) {
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.inputText = input;
  options.transcript = &transcript;
  options.maxTimeMs = maxTimeMs;
  HeadlessBackend backend(options);
  InjectingWindow window(backend, std::move(injections));
  Platform platform = backend.platform();
  Platform wrapped{window, platform.clock, platform.dialogs, platform.transcript, platform.files};
  wrapped.audio = platform.audio;
  wrapped.processes = platform.processes;
  wrapped.fonts = platform.fonts;
  WaitRun run;
  run.status = RunGame(wrapped, [&](const Engine& engine) {
    run.num = engine.vars.num;
    run.readFlags = engine.persist.readFlags;
  });
  run.transcript = transcript.str();
  run.pictures = std::move(window.pictures);
  return run;
}

// The transcript's lines that start with the prefix.
inline std::vector<std::string> RecordsOf(const std::string& transcript,
                                          const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace korv::test
