/*
 * Carries frame pixels to the window in two stages: Update converts the changed rectangle into
 * picture_, and Paint puts the picture and its black bars on the screen. Between them stands
 * scaled_, a copy made for one area size and rebuilt by EnsureScaled when that size changes. At a
 * smooth scale Paint first tries to scale straight into the target's pixels; once that works,
 * direct_ makes later updates skip scaled_ and note the gap in stale_. The first paint that has to
 * go through cairo again fills that gap. Code that touches pixels directly flushes the surface
 * before and marks it dirty after.
 */
#include "platform/gtk/gtk_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/gtk/picture_scale.h"
#include "platform/gtk/picture_update.h"

namespace korv {
namespace {

constexpr Rect kNothing{};
// Black, as cairo's fill of an opaque black writes it into either image format.
constexpr std::uint32_t kBlack = 0xFF000000u;

// A view of the surface's own memory, valid only while the surface lives. Cairo gives the stride
// in bytes; the rows are stepped in 32-bit words, hence the division by 4.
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
  // A 640 × 480 picture has 307,200 pixels and gets one band; 1920 × 1080 has 2,073,600, enough
  // for ten, and is held to eight or to the number of hardware threads if that is lower. That
  // number may be reported as 0 when unknown, so it is raised to 1.
  if (pixels < kPixelsPerBand) return 1;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(
      std::min<std::size_t>({std::size_t{kMaxBands}, hardware, pixels / kPixelsPerBand}));
}

// The smooth scale of a picture of width × height words into out, whose size is
// outWidth × outHeight, over the inclusive rectangle left … right, top … bottom. With
// opaque the words get an alpha of 255, as cairo's copy into an ARGB32 surface gives them;
// the columns barLeft … left − 1 and right + 1 … barRight of each row are filled black in
// the same round.
void ScaleSmooth(const PixelRows& in, const PixelRows& out, int outWidth, int outHeight, int left,
                 int right, int top, int bottom, bool opaque, BandWorkers& workers, int barLeft = 0,
                 int barRight = -1) {
  // Both tables are built once for the whole rectangle, and the bands then share them read-only.
  const ScaleTaps columns(in.width, outWidth, left, right);
  const ScaleTaps rows(in.height, outHeight, top, bottom);
  const std::size_t pixels =
      static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1);
  const int bands = BandsFor(pixels);
  const int height = bottom - top + 1;
  workers.Run(bands, bands, [&](int index) {
    // Multiplying before dividing makes neighbouring bands meet without a gap or an overlap, so no
    // two threads write the same row: 10 rows in 3 bands from top 0 give 0 … 2, 3 … 5 and 6 … 9.
    const int first = top + height * index / bands, last = top + height * (index + 1) / bands - 1;
    ScaleRowsSmooth(in, out, columns, rows, left, right, top, first, last);
    for (int y = first; y <= last; ++y) {
      std::uint32_t* row = out.Row(y);
      if (opaque)
        for (int x = left; x <= right; ++x) row[x] |= 0xFF000000u;
      if (barLeft < left) std::fill(row + barLeft, row + left, kBlack);
      if (barRight > right) std::fill(row + right + 1, row + barRight + 1, kBlack);
    }
  });
}

// Rectangles that don't meet give a result whose left or top lies past its right or bottom, so the
// result needs an Empty() test before its pixels are used.
Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The smallest rectangle around both, which may take in pixels of neither: 0,0 … 10,10 with
// 100,100 … 110,110 gives 0,0 … 110,110. An empty side is left out, or an empty stale_ at 0,0
// would stretch every union to the corner.
Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// A whole number that fits an int comfortably, as cairo's coordinates are for plain paints.
bool WholePixels(double v) { return v == std::floor(v) && std::fabs(v) < (1 << 24); }

// Right and bottom are exclusive, so a rectangle without rows writes nothing; PaintInto counts on
// this where there is no bar above or below the picture.
void FillBlack(const PixelRows& out, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::fill(out.Row(y) + r.left, out.Row(y) + r.right, kBlack);
}

}  // namespace

void ScalePicture(cairo_surface_t* src, cairo_surface_t* dst, const Rect& rect,
                  BandWorkers& workers) {
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
  // An empty source would otherwise lead to a division by zero in dw / sw.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const int left = std::max(rect.left, 0), right = std::min(rect.right, dw) - 1;  // inclusive below
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, dh) - 1;
  if (left > right || top > bottom) return;
  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  const PicturePlacement placed{0, 0, dw, dh};
  const PixelRows in = Rows(src), out = Rows(dst);
  // A whole scale needs only its factor, 1280 / 640 = 2 for example, and runs on the calling
  // thread; other scales go out in bands.
  if (IsWholeScale(placed, sw, sh)) {
    ScaleRowsWhole(in, out, dw / sw, left, right, top, bottom);
  } else {
    ScaleSmooth(in, out, dw, dh, left, right, top, bottom, false, workers);
  }
  cairo_surface_mark_dirty_rectangle(dst, left, top, right - left + 1, bottom - top + 1);
}

WindowPicture::~WindowPicture() {
  DropScaled();
  if (picture_) cairo_surface_destroy(picture_);
}

// The scaled copy goes with the old picture, and the next EnsureScaled works out a new placement.
// Sizes below 1 are raised to 1, so the surface is never asked for without pixels.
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

// Forgetting the area size is what makes EnsureScaled build again. stale_ is in the copy's
// coordinates and means nothing once the copy is gone.
void WindowPicture::DropScaled() {
  if (scaled_) cairo_surface_destroy(scaled_);
  scaled_ = nullptr;
  stale_ = Rect{};
  areaWidth_ = areaHeight_ = 0;
}

void WindowPicture::EnsureScaled(int areaWidth, int areaHeight) {
  // The area size is the key of the cache; placed_ and scaled_ both belong to it.
  if (areaWidth == areaWidth_ && areaHeight == areaHeight_) return;
  DropScaled();
  areaWidth_ = areaWidth;
  areaHeight_ = areaHeight;
  placed_ = FitPicture(width_, height_, areaWidth, areaHeight);
  // scaled_ stays null here, which tells Paint to use picture_ itself.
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
  // A frame that doesn't match the picture is ignored, not cropped. Its rows need at least 3 bytes
  // per pixel, so 640 pixels need a stride of 1920 or more.
  if (!picture_ || !frame.pixels || frame.width != width_ || frame.height != height_ ||
      frame.stride < frame.width * 3)
    return kNothing;
  Rect copied;
  copied.left = std::max(rect.left, 0);
  copied.right = std::min(rect.right, width_);
  copied.top = std::max(rect.top, 0);
  copied.bottom = std::min(rect.bottom, height_);
  if (copied.left >= copied.right || copied.top >= copied.bottom) return kNothing;
  // The short ways need a smooth scaled copy already built for this very area. A new area size, a
  // whole scale or an unscaled picture takes the general way below.
  if (scaled_ && areaWidth == areaWidth_ && areaHeight == areaHeight_ &&
      !IsWholeScale(PicturePlacement{0, 0, placed_.width, placed_.height}, width_, height_))
    return direct_ ? UpdateDeferred(frame, copied) : UpdateSmooth(frame, copied);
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
  // Has to follow the conversion: for a new area size it scales the whole picture at once and
  // would otherwise copy the old pixels.
  EnsureScaled(areaWidth, areaHeight);
  // The result is in area coordinates, bars included; taking off the placement's corner gives
  // those of the scaled copy.
  const Rect shown = GameRectToArea(placed_, width_, height_, copied);
  if (scaled_)
    Rescale(Rect{shown.left - placed_.x, shown.top - placed_.y, shown.right - placed_.x,
                 shown.bottom - placed_.y});
  return shown;
}

// Brings picture_ and scaled_ up to date in one banded run, used while paints copy from scaled_.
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
  // The scaled part may be empty though the picture changed, and then there is nothing to mark.
  if (!scaled.Empty())
    cairo_surface_mark_dirty_rectangle(scaled_, scaled.left, scaled.top, scaled.Width(),
                                       scaled.Height());
  return shown;
}

// Converts into picture_ only, since a direct paint reads nothing else. The rectangle is still
// returned, because the window has to be repainted there.
Rect WindowPicture::UpdateDeferred(const FrameView& frame, const Rect& copied) {
  const Rect shown = GameRectToArea(placed_, width_, height_, copied);
  cairo_surface_flush(picture_);
  const PixelRows picture = Rows(picture_);
  const int height = copied.Height();
  const int bands = BandsFor(static_cast<std::size_t>(copied.Width()) * height);
  workers_.Run(bands, bands, [&](int band) {
    WidenFrameRows(frame, picture, copied, copied.top + height * band / bands,
                   copied.top + height * (band + 1) / bands);
  });
  cairo_surface_mark_dirty_rectangle(picture_, copied.left, copied.top, copied.Width(),
                                     copied.Height());
  // Updates add up here until a paint through cairo needs the copy; clipping keeps the sum within
  // its surface.
  stale_ = Union(stale_, Intersect(Rect{shown.left - placed_.x, shown.top - placed_.y,
                                        shown.right - placed_.x, shown.bottom - placed_.y},
                                   Rect{0, 0, placed_.width, placed_.height}));
  return shown;
}

// Every check that can fail comes before the first pixel is written, so after a false Paint can
// still draw the whole area through cairo.
bool WindowPicture::PaintInto(cairo_t* cr, int areaWidth, int areaHeight) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  // Inside an open cairo group the drawing goes to another surface than the context's target, and
  // that case is left to cairo.
  if (target != cairo_get_target(cr) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only a shift by whole pixels maps one area pixel to one target pixel. A device scale of 2, or
  // an origin at 10.5, is refused.
  if (scaleX != 1 || scaleY != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 ||
      !WholePixels(m.x0 + offsetX) || !WholePixels(m.y0 + offsetY))
    return false;
  // Cairo reports an error status for a clip that can't be given as rectangles. The list is ours
  // to destroy on either way out.
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool whole = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; whole && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    whole = WholePixels(c.x) && WholePixels(c.y) && WholePixels(c.width) && WholePixels(c.height);
  }
  if (!whole) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  cairo_surface_flush(target);
  cairo_surface_flush(picture_);
  // Area coordinates to the target's pixels.
  const int dx = static_cast<int>(m.x0 + offsetX), dy = static_cast<int>(m.y0 + offsetY);
  const int stride = cairo_image_surface_get_stride(target) / 4;
  // The target's edges in area coordinates: with dx 0 and dy 30, a target 1080 high spans rows -30
  // … 1049.
  const Rect bounds{-dx, -dy, cairo_image_surface_get_width(target) - dx,
                    cairo_image_surface_get_height(target) - dy};
  // Row 0, column 0 of this view is the area's corner, not the target's, so each rectangle is cut
  // to bounds before it is used.
  const PixelRows area{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)) +
                           static_cast<std::ptrdiff_t>(dy) * stride + dx,
                       stride, areaWidth, areaHeight};
  const PicturePlacement& p = placed_;
  const Rect placement{p.x, p.y, p.x + p.width, p.y + p.height};
  const PixelRows scaled{area.data + static_cast<std::ptrdiff_t>(p.y) * stride + p.x, stride,
                         p.width, p.height};
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    const Rect r =
        Intersect(Intersect(Rect{int(c.x), int(c.y), int(c.x + c.width), int(c.y + c.height)},
                            Rect{0, 0, areaWidth, areaHeight}),
                  bounds);
    if (r.Empty()) continue;
    const Rect inside = Intersect(r, placement);
    if (inside.Empty()) {
      FillBlack(area, r);
    } else {
      // The bars' parts above and below the picture here, those beside it with its rows.
      FillBlack(area, Rect{r.left, r.top, r.right, inside.top});
      FillBlack(area, Rect{r.left, inside.bottom, r.right, r.bottom});
      // Coordinates count from the picture's corner, with inclusive ends, so the left bar has
      // negative columns. A picture 1440 wide at x 240 in a fully clipped area of 1920 gives
      // columns 0 … 1439, with bars from -240 and up to 1679.
      ScaleSmooth(Rows(picture_), scaled, p.width, p.height, inside.left - p.x,
                  inside.right - 1 - p.x, inside.top - p.y, inside.bottom - 1 - p.y,
                  format == CAIRO_FORMAT_ARGB32, workers_, r.left - p.x, r.right - 1 - p.x);
    }
    cairo_surface_mark_dirty_rectangle(target, r.left + dx, r.top + dy, r.Width(), r.Height());
  }
  cairo_rectangle_list_destroy(clip);
  return true;
}

void WindowPicture::Paint(cairo_t* cr, int areaWidth, int areaHeight) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!picture_) {
    cairo_paint(cr);
    return;
  }
  EnsureScaled(areaWidth, areaHeight);
  const bool smooth =
      scaled_ &&
      !IsWholeScale(PicturePlacement{0, 0, placed_.width, placed_.height}, width_, height_);
  if (smooth && PaintInto(cr, areaWidth, areaHeight)) {
    // From now on updates leave scaled_ alone and collect in stale_.
    direct_ = true;
    return;
  }
  if (direct_) {
    // Back to cairo's copy: the scaled copy catches up first.
    direct_ = false;
    // stale_ is already empty if EnsureScaled has just rebuilt the copy for a new area size.
    if (!stale_.Empty()) Rescale(stale_);
    stale_ = Rect{};
  }
  const PicturePlacement& p = placed_;
  // The bars only: painting under the picture as well would cost a full-screen fill.
  cairo_rectangle(cr, 0, 0, areaWidth, p.y);
  // Bars without width or height add nothing to the fill: with an area of 1920 × 1080 and a
  // picture 1440 × 1080 at x 240, only the two side bars, each 240 wide, are painted.
  cairo_rectangle(cr, 0, p.y + p.height, areaWidth, areaHeight - p.y - p.height);
  cairo_rectangle(cr, 0, p.y, p.x, p.height);
  cairo_rectangle(cr, p.x + p.width, p.y, areaWidth - p.x - p.width, p.height);
  cairo_fill(cr);
  cairo_set_source_surface(cr, scaled_ ? scaled_ : picture_, p.x, p.y);
  // The source already has its final size, so its pixels are to be taken over as they are, without
  // filtering.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, p.x, p.y, p.width, p.height);
  cairo_fill(cr);
  // The context is the caller's, so it goes back to cairo's default operator.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace korv
