// BlitSpriteTransformed: every target pixel of the rotated square around (x, y) walks back
// to a source pixel with 16.16 fixed-point steps computed once per call.
#include <cmath>
#include <cstdint>

#include "graphics/blit.h"
#include "graphics/blit_pixels.h"

namespace korv {

void BlitSpriteTransformed(Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                           int angle) {
  blit::PixelRule rule;
  if (scaleX <= 0 || scaleY <= 0) return;  // a zero scale has no inverse
  if (!blit::Prepare(source, target, rule)) return;
  if (rule.alpha >= 255) rule.alpha = -1;
  const int cw = rule.visibleWidth, h = source.height;
  const double halfDiagonal =
      0.5 * std::sqrt(std::pow(cw * scaleX * 0.01, 2) + std::pow(h * scaleY * 0.01, 2));
  const std::int64_t r = static_cast<std::int64_t>(halfDiagonal);
  const std::int64_t left = std::max<std::int64_t>(0, x - r);
  const std::int64_t right = std::min<std::int64_t>(x + r, target.width);  // exclusive
  const std::int64_t top = std::max<std::int64_t>(0, y - r);
  const std::int64_t bottom = std::min<std::int64_t>(y + r, target.height);
  if (left >= right || top >= bottom) return;

  const double theta = -(angle % 360) * 0.017453292519943278;
  const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536); };
  const std::int64_t du = fixed(std::cos(theta) * 100 / scaleX);
  const std::int64_t dv = fixed(-std::sin(theta) * 100 / scaleY);
  const std::int64_t eu = fixed(std::sin(theta) * 100 / scaleX);
  const std::int64_t ev = fixed(std::cos(theta) * 100 / scaleY);
  std::int64_t rowU = std::int64_t{cw / 2} * 65536 + (left - x) * du + (top - y) * eu;
  std::int64_t rowV = (left - x) * dv + (top - y) * ev + std::int64_t{h / 2} * 65536;
  const std::int64_t uLimit = std::int64_t{cw} * 65536, vLimit = std::int64_t{h} * 65536;
  const int bytesPerPixel = rule.paletted ? 1 : 3;

  for (std::int64_t row = top; row < bottom; ++row, rowU += eu, rowV += ev) {
    std::uint8_t* d = target.RowFromTop(static_cast<int>(row)) + left * 3;
    std::int64_t u = rowU, v = rowV;
    std::int64_t lastU = -1, lastV = -1;
    bool lastDrawn = false;
    std::uint8_t last[3] = {0, 0, 0};
    for (std::int64_t col = left; col < right; ++col, u += du, v += dv, d += 3) {
      if (u < 0 || u >= uLimit || v < 0 || v >= vLimit) continue;
      const std::int64_t su = u >> 16, sv = v >> 16;
      if (su == lastU && sv == lastV) {
        if (lastDrawn) d[0] = last[0], d[1] = last[1], d[2] = last[2];
        continue;
      }
      lastU = su, lastV = sv;
      const std::uint8_t* s =
          source.RowFromTop(static_cast<int>(sv)) + (rule.cellLeft + su) * bytesPerPixel;
      lastDrawn = false;
      if (rule.keyed) {
        const bool isKey = rule.paletted
                               ? s[0] == rule.key[0]
                               : s[0] == rule.key[0] && s[1] == rule.key[1] && s[2] == rule.key[2];
        if (isKey) continue;
      }
      const std::uint8_t* colour = rule.paletted ? &rule.palette[s[0] * 3u] : s;
      const std::uint8_t* mask =
          rule.mode == TransparencyMode::kAlpha ? s + std::size_t(cw) * 3 : nullptr;
      blit::DrawPixel(rule, colour, mask, d);
      last[0] = d[0], last[1] = d[1], last[2] = d[2];
      lastDrawn = true;
    }
  }
}

}  // namespace korv
