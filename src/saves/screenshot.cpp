// The screenshot picture: the screen shrunk (or grown) into a picture of its own, kept until
// it is written or deleted; getscreenshot, savescreenshot, savescreenshot2, deletescreenshot.
#include "graphics/bmp_writer.h"
#include "graphics/resample.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "saves/saves_commands.h"
#include "script/readers.h"

namespace korv {
namespace {

constexpr int kMaxScreenshotSide = 4096;

void WriteScreenshot(Engine& engine, bool keep) {
  const std::string name = EvalString(engine);
  Surface& shot = engine.saves.screenshot;
  if (shot.pixels.empty()) return;
  WriteBmpFile(engine, shot, name);
  if (!keep) EmptySurface(shot);
}

}  // namespace

void cmd_getscreenshot(Engine& engine) {
  const std::int32_t w = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t h = EvalNumber(engine);
  if (w < 1 || h < 1 || w > kMaxScreenshotSide || h > kMaxScreenshotSide) return;
  Surface& shot = engine.saves.screenshot;
  if (!MakeBlankSurface(shot, w, h)) return;
  const Surface& screen = engine.stage.displayFrame;
  Resample(screen, Rect{0, 0, screen.width, screen.height}, shot, Rect{0, 0, w, h});
}

void cmd_savescreenshot(Engine& engine) { WriteScreenshot(engine, false); }

void cmd_savescreenshot2(Engine& engine) { WriteScreenshot(engine, true); }

void cmd_deletescreenshot(Engine& engine) { EmptySurface(engine.saves.screenshot); }

}  // namespace korv
