#include "graphics/blend_rows.h"

#include <cstring>

#include "core/blend_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv {
namespace {

inline std::uint8_t Scalar(int a, int w, int b) {
  return static_cast<std::uint8_t>(kBlendTable(a, w) + kBlendTable(b, 255 - w));
}

#if defined(__SSE2__)
inline __m128i Product(__m128i a, __m128i w) {
  const __m128i t = _mm_mullo_epi16(a, w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// Sixteen bytes of [a][w] + [b][255 − w].
inline __m128i Blend16(__m128i a, __m128i w, __m128i b) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i wl = _mm_unpacklo_epi8(w, zero), wh = _mm_unpackhi_epi8(w, zero);
  const __m128i lo = _mm_add_epi16(Product(_mm_unpacklo_epi8(a, zero), wl),
                                   Product(_mm_unpacklo_epi8(b, zero), _mm_sub_epi16(full, wl)));
  const __m128i hi = _mm_add_epi16(Product(_mm_unpackhi_epi8(a, zero), wh),
                                   Product(_mm_unpackhi_epi8(b, zero), _mm_sub_epi16(full, wh)));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

}  // namespace

void BlendRowWeighted(const std::uint8_t* a, const std::uint8_t* weight, const std::uint8_t* b,
                      std::uint8_t* out, int bytes) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= bytes; i += 16) Store(out + i, Blend16(Load(a + i), Load(weight + i), Load(b + i)));
#endif
  for (; i < bytes; ++i) out[i] = Scalar(a[i], weight[i], b[i]);
}

void BlendRowConstant(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                      int weight) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi8(static_cast<char>(weight));
  for (; i + 16 <= bytes; i += 16) Store(out + i, Blend16(Load(a + i), w, Load(b + i)));
#endif
  for (; i < bytes; ++i) out[i] = Scalar(a[i], weight, b[i]);
}

void BlendRowAlternate(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                       int weight, int parity) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi8(static_cast<char>(weight));
  // Bytes of the wanted parity are all ones.
  const __m128i keep = parity == 0 ? _mm_set1_epi16(0x00FF) : _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i blended = Blend16(Load(a + i), w, Load(b + i));
    Store(out + i, _mm_or_si128(_mm_and_si128(keep, blended), _mm_andnot_si128(keep, Load(out + i))));
  }
#endif
  for (i += (i & 1) != parity; i < bytes; i += 2) out[i] = Scalar(a[i], weight, b[i]);
}

void SoftMaskWeights(const std::uint8_t* mask, int t, std::uint8_t* weights, int bytes) {
  if (t > 510) t = 510;  // every weight is 255 from here on, and t stays a signed 16-bit lane
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), vt = _mm_set1_epi16(static_cast<short>(t));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i m = Load(mask + i);
    // max(t − m, 0) in 16 bits, then packed with saturation to 0 … 255.
    const __m128i lo = _mm_subs_epu16(vt, _mm_unpacklo_epi8(m, zero));
    const __m128i hi = _mm_subs_epu16(vt, _mm_unpackhi_epi8(m, zero));
    Store(weights + i, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < bytes; ++i) {
    const int k = t - mask[i];
    weights[i] = static_cast<std::uint8_t>(k < 0 ? 0 : k > 255 ? 255 : k);
  }
}

bool GreyMaskWeights(const std::uint8_t* m, int alpha, std::uint8_t* weights) {
#if defined(__SSE2__)
  // Each pixel's three bytes must be equal: byte i against byte i + 1 inside each pixel.
  if (m[15] != m[16] || m[31] != m[32]) return false;
  const __m128i r0 = Load(m), r1 = Load(m + 16), r2 = Load(m + 32);
  const int e0 = _mm_movemask_epi8(_mm_cmpeq_epi8(r0, _mm_srli_si128(r0, 1)));
  const int e1 = _mm_movemask_epi8(_mm_cmpeq_epi8(r1, _mm_srli_si128(r1, 1)));
  const int e2 = _mm_movemask_epi8(_mm_cmpeq_epi8(r2, _mm_srli_si128(r2, 1)));
  constexpr int k0 = 0b0011011011011011, k1 = 0b0101101101101101, k2 = 0b0110110110110110;
  if ((e0 & k0) != k0 || (e1 & k1) != k1 || (e2 & k2) != k2) return false;
  const __m128i full = _mm_set1_epi8(static_cast<char>(255));
  const __m128i regs[3] = {r0, r1, r2};
  for (int k = 0; k < 3; ++k) {
    __m128i w = _mm_sub_epi8(full, regs[k]);  // 255 − m
    if (alpha >= 0) {
      const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(static_cast<short>(alpha));
      w = _mm_packus_epi16(Product(_mm_unpacklo_epi8(w, zero), a), Product(_mm_unpackhi_epi8(w, zero), a));
    }
    Store(weights + k * 16, w);
  }
  return true;
#else
  (void)m, (void)alpha, (void)weights;
  return false;
#endif
}

}  // namespace korv
