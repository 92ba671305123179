#include "platform/gtk/gtk_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/gtk/picture_scale.h"
#include "platform/gtk/picture_update.h"

namespace korv {
namespace {

constexpr Rect kNothing{};

PixelRows Rows(cairo_surface_t* surface) {
  return PixelRows{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
                   cairo_image_surface_get_stride(surface) / 4,
                   cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

constexpr std::size_t kPixelsPerBand = 200'000;
constexpr int kMaxBands = 8;
// Each thread's share cut smaller: a band recomputes only a source row or two of its
// neighbours'.
constexpr int kBandsPerThread = 4;

// A whole full-screen picture is megabytes of work: it is shared out in bands, so that
// presenting it stays within a frame's time. Small updates stay on this thread.
int BandsFor(std::size_t pixels) {
  if (pixels < kPixelsPerBand) return 1;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(
      std::min<std::size_t>({std::size_t{kMaxBands}, hardware, pixels / kPixelsPerBand}));
}

}  // namespace

void ScalePicture(cairo_surface_t* src, cairo_surface_t* dst, const Rect& rect,
                  BandWorkers& workers) {
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const int left = std::max(rect.left, 0), right = std::min(rect.right, dw) - 1;  // inclusive below
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, dh) - 1;
  if (left > right || top > bottom) return;
  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  const PicturePlacement placed{0, 0, dw, dh};
  const PixelRows in = Rows(src), out = Rows(dst);
  if (IsWholeScale(placed, sw, sh)) {
    ScaleRowsWhole(in, out, dw / sw, left, right, top, bottom);
  } else {
    const ScaleTaps columns(sw, dw, left, right);
    const ScaleTaps rows(sh, dh, top, bottom);
    const std::size_t pixels =
        static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1);
    const int bands = BandsFor(pixels);
    const int height = bottom - top + 1;
    workers.Run(bands, bands, [&](int index) {
      ScaleRowsSmooth(in, out, columns, rows, left, right, top, top + height * index / bands,
                      top + height * (index + 1) / bands - 1);
    });
  }
  cairo_surface_mark_dirty_rectangle(dst, left, top, right - left + 1, bottom - top + 1);
}

WindowPicture::~WindowPicture() {
  DropScaled();
  if (picture_) cairo_surface_destroy(picture_);
}

void WindowPicture::Resize(int width, int height) {
  DropScaled();
  if (picture_) cairo_surface_destroy(picture_);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_t* cr = cairo_create(picture_);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void WindowPicture::DropScaled() {
  if (scaled_) cairo_surface_destroy(scaled_);
  scaled_ = nullptr;
  areaWidth_ = areaHeight_ = 0;
}

void WindowPicture::EnsureScaled(int areaWidth, int areaHeight) {
  if (areaWidth == areaWidth_ && areaHeight == areaHeight_) return;
  DropScaled();
  areaWidth_ = areaWidth;
  areaHeight_ = areaHeight;
  placed_ = FitPicture(width_, height_, areaWidth, areaHeight);
  if (placed_.width == width_ && placed_.height == height_) return;  // no copy needed
  if (placed_.width <= 0 || placed_.height <= 0) return;
  scaled_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, placed_.width, placed_.height);
  Rescale(Rect{0, 0, placed_.width, placed_.height});
}

void WindowPicture::Rescale(const Rect& scaledRect) {
  if (scaled_ && picture_) ScalePicture(picture_, scaled_, scaledRect, workers_);
}

Rect WindowPicture::Update(const FrameView& frame, const Rect& rect, int areaWidth,
                           int areaHeight) {
  if (!picture_ || !frame.pixels || frame.width != width_ || frame.height != height_ ||
      frame.stride < frame.width * 3)
    return kNothing;
  Rect copied;
  copied.left = std::max(rect.left, 0);
  copied.right = std::min(rect.right, width_);
  copied.top = std::max(rect.top, 0);
  copied.bottom = std::min(rect.bottom, height_);
  if (copied.left >= copied.right || copied.top >= copied.bottom) return kNothing;
  if (scaled_ && areaWidth == areaWidth_ && areaHeight == areaHeight_ &&
      !IsWholeScale(PicturePlacement{0, 0, placed_.width, placed_.height}, width_, height_))
    return UpdateSmooth(frame, copied);
  cairo_surface_flush(picture_);
  const int height = copied.bottom - copied.top;
  const std::size_t span = static_cast<std::size_t>(copied.right - copied.left);
  // Only a full-screen update is worth the helpers: in the window the paint costs more.
  const PicturePlacement target = FitPicture(width_, height_, areaWidth, areaHeight);
  const bool scaled = target.width != width_ || target.height != height_;
  const int bands = scaled ? BandsFor(span * static_cast<std::size_t>(height)) : 1;
  const PixelRows picture = Rows(picture_);
  workers_.Run(bands, bands, [&](int band) {
    WidenFrameRows(frame, picture, copied, copied.top + height * band / bands,
                   copied.top + height * (band + 1) / bands);
  });
  cairo_surface_mark_dirty_rectangle(picture_, copied.left, copied.top, copied.right - copied.left,
                                     copied.bottom - copied.top);
  EnsureScaled(areaWidth, areaHeight);
  const Rect shown = GameRectToArea(placed_, width_, height_, copied);
  if (scaled_)
    Rescale(Rect{shown.left - placed_.x, shown.top - placed_.y, shown.right - placed_.x,
                 shown.bottom - placed_.y});
  return shown;
}

Rect WindowPicture::UpdateSmooth(const FrameView& frame, const Rect& copied) {
  const Rect shown = GameRectToArea(placed_, width_, height_, copied);
  cairo_surface_flush(picture_);
  cairo_surface_flush(scaled_);
  const SmoothUpdate update(frame, Rows(picture_), Rows(scaled_), copied,
                            Rect{shown.left - placed_.x, shown.top - placed_.y,
                                 shown.right - placed_.x, shown.bottom - placed_.y});
  const int bands = BandsFor(update.Pixels());
  workers_.Run(bands, bands, [&](int band) { update.Run(band, bands); });
  cairo_surface_mark_dirty_rectangle(picture_, copied.left, copied.top, copied.Width(),
                                     copied.Height());
  const Rect scaled = update.Scaled();
  if (!scaled.Empty())
    cairo_surface_mark_dirty_rectangle(scaled_, scaled.left, scaled.top, scaled.Width(),
                                       scaled.Height());
  return shown;
}

void WindowPicture::Paint(cairo_t* cr, int areaWidth, int areaHeight) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!picture_) {
    cairo_paint(cr);
    return;
  }
  EnsureScaled(areaWidth, areaHeight);
  const PicturePlacement& p = placed_;
  // The bars only: painting under the picture as well would cost a full-screen fill.
  cairo_rectangle(cr, 0, 0, areaWidth, p.y);
  cairo_rectangle(cr, 0, p.y + p.height, areaWidth, areaHeight - p.y - p.height);
  cairo_rectangle(cr, 0, p.y, p.x, p.height);
  cairo_rectangle(cr, p.x + p.width, p.y, areaWidth - p.x - p.width, p.height);
  cairo_fill(cr);
  cairo_set_source_surface(cr, scaled_ ? scaled_ : picture_, p.x, p.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, p.x, p.y, p.width, p.height);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace korv
