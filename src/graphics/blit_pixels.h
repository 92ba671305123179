// One pixel of the sprite rules, shared by the blitters' per-pixel paths.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "graphics/blend_table.h"
#include "graphics/surface.h"

namespace korv::blit {

// What a source draws with, worked out once per call.
struct PixelRule {
  TransparencyMode mode = TransparencyMode::kCopy;
  bool paletted = false;
  bool keyed = false;
  bool isText = false;
  int alpha = -1;  // −1 or 0 … 255
  int cellWidth = 0, visibleWidth = 0, cellLeft = 0;
  std::array<std::uint8_t, 3> key{};            // blue, green, red, or the index in [0]
  std::array<std::uint8_t, 48> keyPattern{};    // key repeated over sixteen pixels
  std::array<std::uint8_t, 256 * 3> palette{};  // expanded blue, green, red
};

// Validates the source and target and fills the rule (clamping the cell); false draws nothing.
bool Prepare(Surface& source, const Surface& target, PixelRule& rule);

// s: the colour bytes; m: the mask pixel (alpha mode only); d: the target pixel. The key
// test is the caller's.
inline void DrawPixel(const PixelRule& rule, const std::uint8_t* s, const std::uint8_t* m,
                      std::uint8_t* d) {
  const BlendTable& t = kBlendTable;
  if (rule.mode == TransparencyMode::kAlpha && m != nullptr) {
    const int mask = m[0];
    for (int c = 0; c < 3; ++c) {
      if (rule.isText) {
        const int add = rule.alpha < 0 ? s[c] : t(s[c], rule.alpha);
        d[c] = static_cast<std::uint8_t>(std::min(255, add + t(d[c], mask)));
      } else if (rule.alpha < 0) {
        d[c] = static_cast<std::uint8_t>(t(s[c], 255 - mask) + t(d[c], mask));
      } else {
        const int k = t(255 - mask, rule.alpha);
        d[c] = static_cast<std::uint8_t>(t(s[c], k) + t(d[c], 255 - k));
      }
    }
    return;
  }
  if (rule.alpha < 0) {
    d[0] = s[0], d[1] = s[1], d[2] = s[2];
    return;
  }
  for (int c = 0; c < 3; ++c)
    d[c] = static_cast<std::uint8_t>(t(s[c], rule.alpha) + t(d[c], 255 - rule.alpha));
}

}  // namespace korv::blit
