// Whole-row blends: out = [a][w] + [b][255 − w] per byte, sixteen bytes at a time. The
// product a × w / 255 (truncated) is computed without the table, in ways that equal the
// BlendTable entry for every pair (tests/graphics check all 65536), so the rows vectorise
// and still give the table's bytes.
#pragma once

#include <cstdint>

namespace korv {

// Per-byte weights.
void BlendRowWeighted(const std::uint8_t* a, const std::uint8_t* weight, const std::uint8_t* b,
                      std::uint8_t* out, int bytes);
// One weight for the whole row.
void BlendRowConstant(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                      int weight);
// As BlendRowConstant, writing only the bytes whose index has the given parity.
void BlendRowAlternate(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                       int weight, int parity);

// A tint: every pixel's byte k becomes [byte][colour[k]] (three bytes a pixel).
void TintRow(std::uint8_t* row, int pixels, const std::uint8_t colour[3]);

// Soft mask-fade weights: clamp(t − m, 0, 255) per byte, t ≥ 0.
void SoftMaskWeights(const std::uint8_t* mask, int t, std::uint8_t* weights, int bytes);
// BlendRowWeighted with the soft mask-fade weights of the mask row, in one pass.
void BlendRowSoftMask(const std::uint8_t* a, const std::uint8_t* mask, int t, const std::uint8_t* b,
                      std::uint8_t* out, int bytes);

// The mask blend of the sprites over a row: colour s, mask m (its blue byte weighs),
// d = [s][255 − m] + [d][m]; with alpha A ≥ 0, k = [255 − m][A] and d = [s][k] + [d][255 − k].
void BlendMaskedRow(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, int pixels,
                    int alpha);

// The table entry [a][b] without the table (for the tests).
constexpr std::uint8_t BlendProduct(int a, int b) {
  const int t = a * b;
  return static_cast<std::uint8_t>((t + 1 + (t >> 8)) >> 8);
}

}  // namespace korv
