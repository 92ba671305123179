// The 20 functions plug-ins call back, with C linkage and the names of korv_plugin.h; the
// executables export exactly these (exports.list). Each checks what it is given, so that a
// plug-in cannot reach memory outside the frames and sprites, and never lets an exception
// out: what the engine raises meanwhile is held until the plug-in returns (plugin_call.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/engine.h"
#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "korv_plugin.h"
#include "plugin/plugin_call.h"
#include "plugin_api/running_engine.h"

namespace korv {
namespace {

// A C callback carries no context: the exports reach the engine through this one pointer,
// set while an Engine exists (there is one a process, and plug-ins run on its thread).
Engine* running = nullptr;

// Runs an export's body on the running engine; `failure` when there is none, when a fault is
// already held (the plug-in is to return) or when the body raises one.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) {
  Engine* engine = running;
  if (engine == nullptr || engine->plugins.heldFault) return failure;
  try {
    return body(*engine);
  } catch (...) {
    engine->plugins.heldFault = std::current_exception();
    return failure;
  }
}

template <typename Body>
void Guarded(Body&& body) {
  Guarded(0, [&](Engine& engine) {
    body(engine);
    return 0;
  });
}

Surface* SpriteSurface(Engine& engine, std::int32_t sprite) {
  if (sprite < 0 || sprite >= kSpriteCount) return nullptr;
  return &engine.stage.sprites[static_cast<std::size_t>(sprite)].surface;
}

// The longest face name KorvGetFontType writes, before its terminator.
constexpr std::size_t kFaceNameBytes = 31;
// The longest archive path KPAGetFile writes, terminator included.
constexpr std::size_t kArchivePathBytes = 260;

// The whole picture at the target's top-left corner, clipped to the target; the depths must
// agree and the target must describe a sane bitmap.
std::int32_t CopyPictureTo(const PixelBuffer& from, KorvDC* target) {
  if (target == nullptr || target->bits == nullptr || !from.HasPixels()) return 0;
  if (target->bitsPerPixel != from.bitsPerPixel || target->width <= 0 || target->height <= 0)
    return 0;
  const std::int64_t rowBytes = (std::int64_t{target->width} * target->bitsPerPixel + 7) / 8;
  if (target->stride < rowBytes) return 0;
  const int width = std::min(from.width, target->width);
  const int height = std::min(from.height, target->height);
  const std::size_t bytes = (std::size_t(width) * std::size_t(from.bitsPerPixel) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* to = target->bits + std::size_t(target->height - 1 - y) * target->stride;
    std::memcpy(to, from.RowFromTop(y), bytes);
  }
  return 1;
}

}  // namespace

void SetRunningEngine(Engine* engine) { running = engine; }
Engine* RunningEngine() { return running; }

}  // namespace korv

using korv::Engine;
using korv::Guarded;

extern "C" {

KorvWindow KorvGetWindow(void) {
  return Guarded<KorvWindow>(
      nullptr, [](Engine& engine) { return static_cast<KorvWindow>(&engine.platform.window); });
}

void KorvGetWindowSize(int32_t* width, int32_t* height) {
  Guarded([&](Engine& engine) {
    if (width != nullptr) *width = korv::ScreenWidth(engine);
    if (height != nullptr) *height = korv::ScreenHeight(engine);
  });
}

KorvDC* KorvGetDestDC(void) {
  return Guarded<KorvDC*>(nullptr, [](Engine& engine) {
    engine.plugins.displayContext = korv::FrameContext(engine.stage.displayFrame);
    return &engine.plugins.displayContext;
  });
}

KorvDC* KorvGetSrcDC(void) {
  return Guarded<KorvDC*>(nullptr, [](Engine& engine) {
    engine.plugins.workContext = korv::FrameContext(engine.stage.workFrame);
    return &engine.plugins.workContext;
  });
}

void KorvRefreshWindow(void) {
  Guarded([](Engine& engine) { korv::PresentDisplayFrame(engine, korv::WholeScreen(engine)); });
}

int32_t KorvDoEvents(void) {
  Guarded([](Engine& engine) {
    korv::PresentDisplayFrame(engine, korv::WholeScreen(engine));
    engine.platform.window.PumpOneMessage(korv::PumpSleep::kTwoMs);
  });
  const Engine* engine = korv::RunningEngine();
  return engine == nullptr || engine->plugins.heldFault ? 1 : 0;
}

void KorvGetFontType(char* faceName, int32_t* index) {
  Guarded([&](Engine& engine) {
    if (faceName == nullptr) return;
    // The face `font` set last, which the next page takes.
    const std::string& face =
        engine.text.fontSetting.empty() ? engine.text.faceName : engine.text.fontSetting;
    const std::size_t n = std::min(face.size(), korv::kFaceNameBytes);
    std::memcpy(faceName, face.data(), n);
    faceName[n] = '\0';
    // Its place in the font menu's list, when it is one of those.
    const std::vector<std::string>& faces = engine.menus.bar.fontFaces;
    const auto found = std::find(faces.begin(), faces.end(), face);
    if (index != nullptr && found != faces.end())
      *index = static_cast<int32_t>(found - faces.begin());
  });
}

int32_t DrawBG(void) {
  return Guarded<int32_t>(0, [](Engine& engine) {
    korv::DrawBackground(engine);
    return 1;
  });
}

int32_t DrawBG2(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t angle) {
  return Guarded<int32_t>(0, [&](Engine& engine) {
    korv::DrawBackgroundTransformed(engine, x, y, scaleX, scaleY, angle);
    return 1;
  });
}

int32_t DrawSP(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y) {
  return Guarded<int32_t>(0, [&](Engine& engine) {
    return korv::DrawSpriteAt(engine, sprite, cell, alpha, x, y) ? 1 : 0;
  });
}

int32_t DrawSP2(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y, int32_t scaleX,
                int32_t scaleY, int32_t angle) {
  return Guarded<int32_t>(0, [&](Engine& engine) {
    return korv::DrawSpriteTransformed(engine, sprite, cell, alpha, x, y, scaleX, scaleY, angle)
               ? 1
               : 0;
  });
}

void DrawClear(void) {
  Guarded([](Engine& engine) { korv::ClearDisplayFrame(engine); });
}

void DrawFill(int32_t red, int32_t green, int32_t blue) {
  Guarded([&](Engine& engine) { korv::FillDisplayFrame(engine, red, green, blue); });
}

int32_t BltBGTo(KorvDC* target) {
  return Guarded<int32_t>(
      0, [&](Engine& engine) { return korv::CopyPictureTo(engine.stage.background, target); });
}

int32_t BltSpriteTo(KorvDC* target, int32_t sprite) {
  return Guarded<int32_t>(0, [&](Engine& engine) {
    const korv::Surface* surface = korv::SpriteSurface(engine, sprite);
    return surface == nullptr ? 0 : korv::CopyPictureTo(*surface, target);
  });
}

void GetSpriteData(int32_t sprite, int32_t* cellWidth, int32_t* height, int32_t* cellCount) {
  Guarded([&](Engine& engine) {
    const korv::Surface* surface = korv::SpriteSurface(engine, sprite);
    if (surface == nullptr) return;
    if (cellWidth != nullptr) *cellWidth = surface->VisibleCellWidth();
    if (height != nullptr) *height = surface->height;
    if (cellCount != nullptr) *cellCount = surface->cellCount;
  });
}

void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t alpha) {
  Guarded([&](Engine& engine) {
    korv::Surface* surface = korv::SpriteSurface(engine, sprite);
    if (surface == nullptr) return;
    surface->cell = std::clamp(cell, 0, std::max(surface->cellCount, 1) - 1);
    surface->alpha = std::clamp(alpha, -1, 255);
    const std::int64_t right = std::int64_t{x} + surface->VisibleCellWidth();
    const std::int64_t bottom = std::int64_t{y} + surface->height;
    const korv::Rect box{x, y, int(std::min<std::int64_t>(right, INT32_MAX)),
                         int(std::min<std::int64_t>(bottom, INT32_MAX))};
    korv::BlitSprite(*surface, engine.stage.workFrame, box, x, y);
  });
}

void AllocDIB(DibInfo* out, const char* tag) {
  if (out == nullptr) return;
  *out = DibInfo{};
  Guarded([&](Engine& engine) {
    korv::Surface picture;
    korv::LoadTaggedImage(engine, picture, tag == nullptr ? "" : tag);
    if (!picture.HasPixels()) return;
    auto* pixels = static_cast<uint8_t*>(std::malloc(picture.pixels.size()));
    if (pixels == nullptr) return;
    std::memcpy(pixels, picture.pixels.data(), picture.pixels.size());
    *out = DibInfo{picture.width, picture.height, picture.PaletteCount(), pixels};
  });
}

void FreeDIB(DibInfo* info) {
  if (info == nullptr) return;
  std::free(info->pixels);
  *info = DibInfo{};
}

int32_t KPAGetFile(const char* name, char* archivePath, int32_t* offset, int32_t* length) {
  return Guarded<int32_t>(0, [&](Engine& engine) {
    if (name == nullptr) return 0;
    const auto hit = korv::FindInArchive(engine, name);
    if (!hit) return 0;
    const std::string path = hit->archivePath.string();
    if (path.size() >= korv::kArchivePathBytes) return 0;
    if (archivePath != nullptr) std::memcpy(archivePath, path.c_str(), path.size() + 1);
    if (offset != nullptr) *offset = static_cast<int32_t>(hit->offset);
    if (length != nullptr) *length = static_cast<int32_t>(hit->unpackedLength);
    return 1;
  });
}

}  // extern "C"
