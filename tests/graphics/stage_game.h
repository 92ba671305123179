// Runs a small game in-process over the headless backend and keeps what the window shows
// at the end, for the stage and effect tests.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "core/startup.h"
#include "graphics/bmp_writer.h"
#include "graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"

namespace korv::test {

struct StageRun {
  int status = -1;
  std::string transcript;  // UTF-8
  Surface window;          // what the window shows at the end (24-bit, bottom-up)
  std::uint64_t elapsedMs = 0;
  std::int32_t num[16] = {};
};

inline StageRun RunStageGame(const GameFolder& folder, const std::string& input = "",
                             std::uint32_t maxTimeMs = 600000) {
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.inputText = input;
  options.transcript = &transcript;
  options.maxTimeMs = maxTimeMs;
  HeadlessBackend backend(options);
  StageRun run;
  run.status = RunGame(backend.platform(), [&](const Engine& engine) {
    for (int i = 0; i < 16; ++i) run.num[i] = engine.vars.num[i];
  });
  run.transcript = transcript.str();  // the transcript is UTF-8 already
  const FrameView frame = backend.HeldFrame();
  MakeBlankSurface(run.window, frame.width, frame.height, 24);
  if (frame.pixels != nullptr)
    std::copy(frame.pixels, frame.pixels + std::size_t(frame.stride) * frame.height,
              run.window.pixels.begin());
  run.elapsedMs = backend.ElapsedMs();
  return run;
}

// A script on a 320×240 screen: the header, an empty definition block (plus `define`),
// then the game.
inline std::string Script320(const std::string& define, const std::string& game) {
  return ";mode320\n*define\n" + define + "game\n*start\n" + game + "\nend\n";
}

// A 24-bit picture filled by `colourAt(x, y)` (red × 65536 + green × 256 + blue).
template <typename F>
Surface MakePicture(int w, int h, F colourAt) {
  Surface s;
  MakeBlankSurface(s, w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colourAt(x, y);
      std::uint8_t* p = s.RowFromTop(y) + x * 3;
      p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255;
    }
  return s;
}

inline void WriteBmp(const GameFolder& folder, const std::string& name, const Surface& s) {
  folder.WriteBytes(name, EncodeBmpFile(s));
}

// The colour at (x, y) of a 24-bit Surface as red × 65536 + green × 256 + blue.
inline std::uint32_t ColourAt(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.RowFromTop(y) + x * 3;
  return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

}  // namespace korv::test
