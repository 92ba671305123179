// Whole-row blends: out = [a][w] + [b][255 − w] per byte, sixteen bytes at a time. The
// product a × w / 255 (truncated) is computed as (t + 1 + (t >> 8)) >> 8 with t = a × w,
// which equals the BlendTable entry for every pair (tests/graphics check all 65536), so
// the rows vectorise and still give the table's bytes.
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

// Soft mask-fade weights: clamp(t − m, 0, 255) per byte, t ≥ 0.
void SoftMaskWeights(const std::uint8_t* mask, int t, std::uint8_t* weights, int bytes);

// The weights of 16 mask pixels (48 bytes) whose three bytes are all equal (grey masks):
// 255 − m, or [255 − m][alpha] with alpha ≥ 0. False (nothing written) when some pixel is
// not grey.
bool GreyMaskWeights(const std::uint8_t* mask, int alpha, std::uint8_t* weights);

// The table entry [a][b] by the same arithmetic (for the tests).
constexpr std::uint8_t BlendProduct(int a, int b) {
  const int t = a * b;
  return static_cast<std::uint8_t>((t + 1 + (t >> 8)) >> 8);
}

}  // namespace korv
