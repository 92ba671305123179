// Script text from outside, read by the lint: any bytes as 0.txt of a game must give
// findings, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/engine.h"
#include "fuzz_game_folder.h"
#include "lint/lint.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korv::fuzz::GameFolder folder;
  folder.Reset(data, size);
  korv::HeadlessOptions options;
  options.gameDir = folder.Path();
  korv::HeadlessBackend backend(options);
  auto engine = std::make_unique<korv::Engine>(backend.platform());
  for (const korv::LintFinding& finding : korv::LintGame(*engine))
    if (finding.file.empty() && finding.line < 0) std::abort();
  return 0;
}
