// Plain reference versions of the pixel rules (one pixel at a time, written from the rules)
// and small picture makers for the graphics tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "graphics/blend_table.h"
#include "graphics/surface.h"
#include "platform/platform.h"

namespace korv::test {

// Division truncates, so the two halves of a blend can lose one: 1 mixed with 1 at weights 100 and
// 155 gives 0 + 0 = 0. A weight of 255 returns the value itself and a weight of 0 returns 0.
inline int Mul(int a, int b) { return a * b / 255; }  // the blend rule itself, no table

// A 24-bit Surface of random bytes where about one pixel in `keyEvery` is `key`.
inline Surface RandomSurface(int w, int h, std::uint32_t seed, int bpp = 24,
                             std::array<std::uint8_t, 3> key = {9, 8, 7}, int keyEvery = 4) {
  Surface s;
  MakeBlankSurface(s, w, h, bpp);
  std::mt19937 random(seed);
  if (bpp == 8) {
    s.palette.resize(256 * 4);
    for (std::size_t i = 0; i < s.palette.size(); ++i)
      s.palette[i] = i % 4 == 3 ? 0 : random() & 255;
  }
  // The order of the random() calls fixes the picture, so an extra or moved call changes every
  // picture made after it from the same seed.
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = s.RowFromTop(y);
    for (int x = 0; x < w; ++x) {
      // A keyEvery of 0 stops before the modulus, which avoids a division by zero and draws no
      // random number.
      const bool isKey = keyEvery > 0 && random() % keyEvery == 0;
      if (bpp == 8) {
        // At 8 bits only key[0] counts, as a palette index.
        row[x] = isKey ? key[0] : static_cast<std::uint8_t>(random());
      } else {
        for (int c = 0; c < 3; ++c)
          row[x * 3 + c] = isKey ? key[c] : static_cast<std::uint8_t>(random());
      }
    }
  }
  return s;
}

inline const std::uint8_t* PixelAt(const Surface& s, int x, int y) {
  // This works for whole-byte depths: 8 bits step 1 byte and 24 bits step 3.
  return s.RowFromTop(y) + static_cast<std::size_t>(x) * (s.bitsPerPixel / 8);
}

// BlitSprite written straight from its rules.
inline void ReferenceBlit(Surface& src, Surface& dst, std::optional<Rect> clip, int x, int y) {
  if (!src.HasPixels() || !dst.HasPixels()) return;
  // The clamped cell is written back into the source, so callers see it change: cell 9 of 3 cells
  // becomes 2. The cell count must not be 0, because the width is divided by it below.
  if (src.cell >= src.cellCount) src.cell = src.cellCount - 1;
  if (src.cell < 0) src.cell = 0;
  const bool paletted = src.bitsPerPixel == 8;
  if (src.bitsPerPixel != 24 && !paletted) return;
  const bool alphaMode = src.transparency == TransparencyMode::kAlpha;
  if (paletted && alphaMode) return;
  const int cw = src.width / src.cellCount;
  // In alpha mode a cell holds the picture in its left half and the mask in its right: a cell 26
  // wide shows 13 columns, and column 4 finds its mask at column 17.
  const int vis = alphaMode ? cw / 2 : cw;
  // Right and bottom are exclusive. A clip can only shrink the target's area, and one whose left
  // lies past its right leaves nothing to draw.
  Rect c{0, 0, dst.width, dst.height};
  if (clip) {
    c.left = std::max(c.left, clip->left);
    c.top = std::max(c.top, clip->top);
    c.right = std::min(c.right, clip->right);
    c.bottom = std::min(c.bottom, clip->bottom);
  }
  const auto colourOf = [&](int sx, int sy, std::uint8_t out[3]) {
    const std::uint8_t* p = PixelAt(src, sx, sy);
    if (paletted) {
      for (int k = 0; k < 3; ++k) out[k] = src.palette[p[0] * 4 + k];
    } else {
      for (int k = 0; k < 3; ++k) out[k] = p[k];
    }
  };
  // The key: top-left, top-right, or the tag's colour / index.
  std::uint8_t key[3] = {0, 0, 0};
  int keyIndex = -1;
  const TransparencyMode mode = src.transparency;
  const bool keyed = mode == TransparencyMode::kLeftUp || mode == TransparencyMode::kRightUp ||
                     mode == TransparencyMode::kKey;
  if (mode == TransparencyMode::kLeftUp || mode == TransparencyMode::kRightUp) {
    // The corner is that of the whole picture, not of the drawn cell, so all cells share one key.
    const int kx = mode == TransparencyMode::kLeftUp ? 0 : src.width - 1;
    if (paletted)
      keyIndex = PixelAt(src, kx, 0)[0];
    else
      for (int k = 0; k < 3; ++k) key[k] = PixelAt(src, kx, 0)[k];
  } else if (mode == TransparencyMode::kKey) {
    if (paletted) keyIndex = src.keyIndex;
    key[0] = std::uint8_t(src.keyBlue), key[1] = std::uint8_t(src.keyGreen),
    key[2] = std::uint8_t(src.keyRed);
  }
  const int A = src.alpha;
  for (int py = 0; py < src.height; ++py) {
    for (int px = 0; px < vis; ++px) {
      const int X = x + px, Y = y + py;
      if (X < c.left || X >= c.right || Y < c.top || Y >= c.bottom) continue;
      const int sx = src.cell * cw + px;
      std::uint8_t s[3];
      colourOf(sx, py, s);
      if (keyed) {
        // Paletted pixels compare by index, so two entries of equal colour stay distinct.
        const bool isKey = paletted ? PixelAt(src, sx, py)[0] == keyIndex
                                    : s[0] == key[0] && s[1] == key[1] && s[2] == key[2];
        if (isKey) continue;
      }
      std::uint8_t* d = dst.RowFromTop(Y) + X * 3;
      for (int k = 0; k < 3; ++k) {
        int out;
        if (alphaMode) {
          // Mask 0 is opaque and 255 leaves the target as it was. Text instead adds its colour to
          // the weighted target and caps the sum: 200 over 100 with mask 255 is 300, stored as
          // 255.
          const int m = PixelAt(src, sx + vis, py)[0];
          if (src.isText)
            out = A < 0 ? std::min(255, s[k] + Mul(d[k], m))
                        : std::min(255, Mul(d[k], m) + Mul(s[k], A));
          else if (A < 0)
            out = Mul(s[k], 255 - m) + Mul(d[k], m);
          else {
            // The constant alpha scales the mask's weight first: mask 55 with alpha 128 gives 200
            // * 128 / 255 = 100, leaving the target 155.
            const int kk = Mul(255 - m, A);
            out = Mul(s[k], kk) + Mul(d[k], 255 - kk);
          }
        } else {
          out = A < 0 ? s[k] : Mul(s[k], A) + Mul(d[k], 255 - A);
        }
        d[k] = static_cast<std::uint8_t>(out);
      }
    }
  }
}

// The whole buffers are compared, including any bytes a row has beyond its pixels, so a stray
// write there also shows. Palette, cell and mode are not compared.
inline bool SamePixels(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace korv::test
