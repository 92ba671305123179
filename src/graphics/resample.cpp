/*
 * Stretches an area of one 24-bit picture over another in two one-dimensional passes. A table of
 * sample weights is built once for each axis. The column table turns each source row into a row of
 * output width, kept as doubles, and the row table then mixes those rows into the target. Values
 * are rounded only in the last step, so no error builds up between the passes.
 */
#include "graphics/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korv {
namespace {

struct Tap {
  int index;
  double weight;
};

// For each of the n outputs, the source samples (0 … m − 1) and their weights.
std::vector<std::vector<Tap>> Taps(int m, int n) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(n));
  const double scale = double(m) / n;
  for (int o = 0; o < n; ++o) {
    std::vector<Tap>& t = taps[std::size_t(o)];
    if (m > n) {  // shrinking: the average of the covered source span
      // For m = 3 and n = 2 the scale is 1.5: output 0 covers 0 to 1.5 and takes 2/3 of sample 0
      // and 1/3 of sample 1.
      const double start = o * scale, end = (o + 1) * scale;
      for (int i = int(start); i < m && i < end; ++i) {
        const double covered = std::min<double>(i + 1, end) - std::max<double>(i, start);
        if (covered > 0) t.push_back({i, covered / scale});
      }
    } else {  // growing: the two nearest samples, centres aligned
      // For m = 2 and n = 4, output 1 lies at 1.5 * 0.5 - 0.5 = 0.25, so it takes 3/4 of sample 0
      // and 1/4 of sample 1. The clamp holds output 0, which would lie at -0.25, on the edge
      // sample.
      const double at = std::clamp((o + 0.5) * scale - 0.5, 0.0, double(m - 1));
      const int i = int(at);
      const double f = at - i;
      t.push_back({i, 1 - f});
      if (f > 0 && i + 1 < m) t.push_back({i + 1, f});
    }
  }
  return taps;
}

Rect Clip(Rect r, const Surface& s) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width),
              std::min(r.bottom, s.height)};
}

}  // namespace

void Resample(const Surface& from, Rect fromArea, Surface& to, Rect toArea) {
  if (&from == &to || from.bitsPerPixel != 24 || to.bitsPerPixel != 24 || !from.HasPixels() ||
      !to.HasPixels())
    return;
  fromArea = Clip(fromArea, from);
  toArea = Clip(toArea, to);
  const int sw = fromArea.right - fromArea.left, sh = fromArea.bottom - fromArea.top;
  const int dw = toArea.right - toArea.left, dh = toArea.bottom - toArea.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const auto columns = Taps(sw, dw), rows = Taps(sh, dh);
  // Rows first: each source row of the area stretched to the output width.
  std::vector<double> wide(std::size_t(dw) * sh * 3);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* src = from.RowFromTop(fromArea.top + y) + std::size_t(fromArea.left) * 3;
    double* out = wide.data() + std::size_t(y) * dw * 3;
    for (int x = 0; x < dw; ++x)
      for (const Tap& t : columns[std::size_t(x)])
        for (int c = 0; c < 3; ++c) out[x * 3 + c] += t.weight * src[t.index * 3 + c];
  }
  for (int y = 0; y < dh; ++y) {
    std::uint8_t* dst = to.RowFromTop(toArea.top + y) + std::size_t(toArea.left) * 3;
    for (int x = 0; x < dw * 3; ++x) {
      double v = 0;
      for (const Tap& t : rows[std::size_t(y)])
        v += t.weight * wide[std::size_t(t.index) * dw * 3 + x];
      dst[x] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
  }
}

}  // namespace korv
