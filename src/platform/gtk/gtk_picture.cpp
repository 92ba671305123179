#include "platform/gtk/gtk_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace korv {
namespace {

constexpr Rect kNothing{0, 0, -1, -1};

std::uint32_t* Row(cairo_surface_t* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                          static_cast<std::ptrdiff_t>(y) *
                                              cairo_image_surface_get_stride(surface));
}

// a × (256 − w) + b × w, over 256, on the three colour bytes at once: red and blue in one
// lane pair, green in the other.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t rb =
      (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void MixRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
             std::uint32_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = Mix(upper[i], lower[i], weight);
}

// Where output pixel i samples the source: its centre mapped back, clamped at the edges;
// first tap, and the weight of the second in 1/256.
struct Tap {
  int first;
  std::uint32_t weight;
};

std::vector<Tap> Taps(int from, int to, int begin, int end) {
  std::vector<Tap> taps;
  taps.reserve(static_cast<std::size_t>(end - begin + 1));
  for (int i = begin; i <= end; ++i) {
    // Position in 1/256 source pixels: (i + 0.5) × from / to − 0.5.
    long long pos = ((2LL * i + 1) * from * 256) / (2LL * to) - 128;
    pos = std::clamp<long long>(pos, 0, (from - 1) * 256LL);
    int first = static_cast<int>(pos >> 8);
    std::uint32_t weight = static_cast<std::uint32_t>(pos & 255);
    if (first >= from - 1) first = from - 1, weight = 0;
    taps.push_back({first, weight});
  }
  return taps;
}

constexpr std::size_t kPixelsPerBand = 200'000;
constexpr int kMaxBands = 8;

// The smooth scale of output rows first … last of the rectangle whose first row is top.
// Source rows are scaled across once each and kept while the output rows that blend them go
// by (one or two output rows each when enlarging); the blend down the rows has one weight
// per row, which the compiler turns into vector code.
void ScaleBand(cairo_surface_t* src, cairo_surface_t* dst, const std::vector<Tap>& columns,
               const std::vector<Tap>& rows, int left, int right, int top, int first,
               int last) {
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const std::size_t span = static_cast<std::size_t>(right - left + 1);
  std::vector<std::uint32_t> cache(span * 2);
  int cachedRow[2] = {-1, -1};
  auto across = [&](int sourceRow) -> const std::uint32_t* {
    for (int slot = 0; slot < 2; ++slot)
      if (cachedRow[slot] == sourceRow) return cache.data() + span * slot;
    const int slot = cachedRow[0] < cachedRow[1] ? 0 : 1;  // the older (upper) row goes
    cachedRow[slot] = sourceRow;
    std::uint32_t* out = cache.data() + span * slot;
    const std::uint32_t* in = Row(src, sourceRow);
    for (std::size_t i = 0; i < span; ++i) {
      const Tap& column = columns[i];
      out[i] = Mix(in[column.first], in[std::min(column.first + 1, sw - 1)], column.weight);
    }
    return out;
  };
  for (int y = first; y <= last; ++y) {
    const Tap& row = rows[static_cast<std::size_t>(y - top)];
    const std::uint32_t* upper = across(row.first);
    const std::uint32_t* lower = row.weight ? across(std::min(row.first + 1, sh - 1)) : upper;
    MixRows(upper, lower, row.weight, Row(dst, y) + left, span);
  }
}

}  // namespace

void ScalePicture(cairo_surface_t* src, cairo_surface_t* dst, const Rect& rect) {
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const int left = std::max(rect.left, 0), right = std::min(rect.right, dw - 1);
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, dh - 1);
  if (left > right || top > bottom) return;
  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  const PicturePlacement placed{0, 0, dw, dh};
  if (IsWholeScale(placed, sw, sh)) {
    const int k = dw / sw;
    for (int y = top; y <= bottom; ++y) {
      const std::uint32_t* in = Row(src, y / k);
      std::uint32_t* out = Row(dst, y);
      for (int x = left; x <= right; ++x) out[x] = in[x / k];
    }
  } else {
    const std::vector<Tap> columns = Taps(sw, dw, left, right);
    const std::vector<Tap> rows = Taps(sh, dh, top, bottom);
    const std::size_t pixels = static_cast<std::size_t>(right - left + 1) *
                               static_cast<std::size_t>(bottom - top + 1);
    // A whole smooth full-screen picture is several megabytes of blending: it is shared out
    // in bands, so that presenting it stays within a frame's time. Small updates stay here.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int bands = pixels < kPixelsPerBand ? 1
                      : static_cast<int>(std::min<std::size_t>(
                            {std::size_t{kMaxBands}, hardware, pixels / kPixelsPerBand}));
    const int height = bottom - top + 1;
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band)
      helpers.emplace_back(ScaleBand, src, dst, std::cref(columns), std::cref(rows), left, right,
                           top, top + height * band / bands, top + height * (band + 1) / bands - 1);
    ScaleBand(src, dst, columns, rows, left, right, top, top, top + height / bands - 1);
    for (std::thread& helper : helpers) helper.join();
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
  Rescale(Rect{0, 0, placed_.width - 1, placed_.height - 1});
}

void WindowPicture::Rescale(const Rect& scaledRect) {
  if (scaled_ && picture_) ScalePicture(picture_, scaled_, scaledRect);
}

Rect WindowPicture::Update(const FrameView& frame, const Rect& rect, int areaWidth,
                           int areaHeight) {
  if (!picture_ || !frame.pixels || frame.width != width_ || frame.height != height_ ||
      frame.stride < frame.width * 3)
    return kNothing;
  Rect copied;
  copied.left = std::max(rect.left, 0);
  copied.right = std::min(rect.right, width_ - 1);
  copied.top = std::max(rect.top, 0);
  copied.bottom = std::min(rect.bottom, height_ - 1);
  if (copied.left > copied.right || copied.top > copied.bottom) return kNothing;
  cairo_surface_flush(picture_);
  for (int y = copied.top; y <= copied.bottom; ++y) {
    const std::uint8_t* in =
        frame.pixels + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.stride +
        static_cast<std::ptrdiff_t>(copied.left) * 3;
    std::uint32_t* out = Row(picture_, y) + copied.left;
    // Blue, green, red bytes become one native-endian 0x00RRGGBB word.
    for (int n = copied.right - copied.left + 1; n > 0; --n, in += 3)
      *out++ = (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[1]} << 8) | in[0];
  }
  cairo_surface_mark_dirty_rectangle(picture_, copied.left, copied.top,
                                     copied.right - copied.left + 1,
                                     copied.bottom - copied.top + 1);
  EnsureScaled(areaWidth, areaHeight);
  const Rect shown = GameRectToArea(placed_, width_, height_, copied);
  if (scaled_)
    Rescale(Rect{shown.left - placed_.x, shown.top - placed_.y, shown.right - placed_.x,
                 shown.bottom - placed_.y});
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
