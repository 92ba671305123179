#include "graphics/present.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/surface.h"
#include "platform/platform.h"
#include "platform/row_copy.h"

namespace korv {

namespace {

// Keeps the window's picture: the rectangle of the frame copied into the shown Surface.
void KeepShown(Surface& shown, const PixelBuffer& frame, const Rect& area) {
  if (&shown == &frame || frame.bitsPerPixel != 24 || !frame.HasPixels()) return;
  if (shown.width != frame.width || shown.height != frame.height) {
    if (!MakeBlankSurface(shown, frame.width, frame.height, 24)) return;
  }
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, frame.width), bottom = std::min(area.bottom, frame.height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y)
    CopyRowBytes(shown.RowFromTop(y) + std::size_t(left) * 3,
                 frame.RowFromTop(y) + std::size_t(left) * 3, std::size_t(right - left) * 3);
}

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Shows(const MoviePlayer& player, const Rect& area) {
  return player.decoder && !player.hidden && !player.picture.empty() &&
         !Intersect(player.rect, area).Empty();
}

// The player's picture over the part of the area it covers.
void DrawMoviePicture(PixelBuffer& target, const MoviePlayer& player, const Rect& area) {
  const Rect& rect = player.rect;
  const Rect clip = Intersect(
      Intersect(area, Rect{0, 0, target.width, target.height}),
      Rect{rect.left, rect.top, rect.left + player.pictureWidth, rect.top + player.pictureHeight});
  if (clip.Empty()) return;
  const std::size_t pictureStride = static_cast<std::size_t>(player.pictureWidth) * 3;
  for (int y = clip.top; y < clip.bottom; ++y)
    std::memcpy(target.RowFromTop(y) + std::size_t(clip.left) * 3,
                player.picture.data() + std::size_t(y - rect.top) * pictureStride +
                    std::size_t(clip.left - rect.left) * 3,
                std::size_t(clip.Width()) * 3);
}

// A copy of the area of the frame with the movies' pictures over it, in the same layout.
const PixelBuffer* ComposeMovies(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  const MovieState& movies = engine.movie;
  if (!Shows(movies.movie, area) && !Shows(movies.avi, area)) return nullptr;
  if (frame.bitsPerPixel != 24 || !frame.HasPixels()) return nullptr;
  Surface& composed = engine.stage.movieComposed;
  if (composed.width != frame.width || composed.height != frame.height) {
    if (!MakeBlankSurface(composed, frame.width, frame.height, 24)) return nullptr;
  }
  const Rect clip = Intersect(area, Rect{0, 0, frame.width, frame.height});
  if (clip.Empty()) return nullptr;
  for (int y = clip.top; y < clip.bottom; ++y)
    std::memcpy(composed.RowFromTop(y) + std::size_t(clip.left) * 3,
                frame.RowFromTop(y) + std::size_t(clip.left) * 3, std::size_t(clip.Width()) * 3);
  if (Shows(movies.movie, clip)) DrawMoviePicture(composed, movies.movie, clip);
  if (Shows(movies.avi, clip)) DrawMoviePicture(composed, movies.avi, clip);
  return &composed;
}

bool Contains(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Whether a and b together are exactly one rectangle (then a becomes it).
bool JoinExactly(Rect& a, const Rect& b) {
  if (a.top == b.top && a.bottom == b.bottom && b.left <= a.right && a.left <= b.right) {
    a.left = std::min(a.left, b.left), a.right = std::max(a.right, b.right);
    return true;
  }
  if (a.left == b.left && a.right == b.right && b.top <= a.bottom && a.top <= b.bottom) {
    a.top = std::min(a.top, b.top), a.bottom = std::max(a.bottom, b.bottom);
    return true;
  }
  return false;
}

constexpr std::size_t kMostHeld = 16;

// In skip mode, where nobody looks at the window between waits, a present of the
// DisplayFrame is only noted while a text line is drawn. Exact because what writes the
// DisplayFrame there presents what it wrote (the glyphs, the window's copy of the work
// frame), and everything else flushes first: each command, each event handled, each wait
// for the player, each present of another frame and each reader of shown.
bool Hold(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  Stage& stage = engine.stage;
  if (!stage.presentsMayBeHeld || &frame != &stage.displayFrame || !engine.waits.skipMode ||
      !engine.platform.window.SeenOnlyAtWaits() || frame.bitsPerPixel != 24 || !frame.HasPixels() ||
      stage.shown.width != frame.width || stage.shown.height != frame.height)
    return false;
  const MovieState& movies = engine.movie;
  if (movies.movie.decoder || movies.avi.decoder) return false;
  Rect add = Intersect(area, Rect{0, 0, frame.width, frame.height});
  if (add.Empty()) return false;
  std::vector<Rect>& held = stage.heldPresents;
  for (const Rect& r : held)
    if (Contains(r, add)) return true;
  // Rectangles inside the new one, or joining it into one, are taken into it.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t k = 0; k < held.size(); ++k) {
      if (Contains(add, held[k]) || JoinExactly(add, held[k])) {
        held[k] = held.back();
        held.pop_back();
        joined = true;
        break;
      }
    }
  }
  if (held.size() >= kMostHeld) return false;
  held.push_back(add);
  return true;
}

void PresentNow(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  KeepShown(engine.stage.shown, frame, area);
  const PixelBuffer* composed = ComposeMovies(engine, frame, area);
  engine.platform.window.Present((composed != nullptr ? *composed : frame).View(), area);
}

}  // namespace

void FlushHeldPresents(Engine& engine) {
  std::vector<Rect>& held = engine.stage.heldPresents;
  if (held.empty()) return;
  for (const Rect& r : held) PresentNow(engine, engine.stage.displayFrame, r);
  held.clear();
}

PresentHolding::PresentHolding(Engine& engine, bool on)
    : engine_(engine), was_(engine.stage.presentsMayBeHeld) {
  if (!on) FlushHeldPresents(engine);
  engine.stage.presentsMayBeHeld = on;
}

PresentHolding::~PresentHolding() { engine_.stage.presentsMayBeHeld = was_; }

const Surface& ShownPicture(Engine& engine) {
  FlushHeldPresents(engine);
  return engine.stage.shown;
}

void PresentFrame(Engine& engine, const PixelBuffer& frame, const Rect& area) {
  if (Hold(engine, frame, area)) return;
  FlushHeldPresents(engine);
  PresentNow(engine, frame, area);
}

void PresentDisplayFrame(Engine& engine, const Rect& area) {
  PresentFrame(engine, engine.stage.displayFrame, area);
}

void RepaintWindow(Engine& engine) {
  const Surface& frame = engine.stage.displayFrame;
  // A command plug-in owns the window's picture while it runs.
  if (frame.width == 0 || engine.plugins.windowHeld) return;
  if (engine.movie.videoShown && !engine.movie.async) return;
  PresentFrame(engine, frame, Rect{0, 0, frame.width, frame.height});
}

void PresentShownAgain(Engine& engine, const Rect& area) {
  const Surface& shown = ShownPicture(engine);
  if (shown.HasPixels()) {
    PresentFrame(engine, shown, area);
  } else if (engine.stage.displayFrame.HasPixels()) {
    PresentFrame(engine, engine.stage.displayFrame, area);
  }
}

}  // namespace korv
