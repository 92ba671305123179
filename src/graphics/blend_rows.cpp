#include "graphics/blend_rows.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KORV_WIDE_BLEND 1  // 256-bit products where the processor has them, chosen at run time
#endif

namespace korv {
namespace {

inline std::uint8_t Scalar(int a, int w, int b) {
  return static_cast<std::uint8_t>(kBlendTable(a, w) + kBlendTable(b, 255 - w));
}

#if defined(__SSE2__)
// t / 255 truncated is (t × 0x8081) >> 23 for every t up to 255 × 255: one high multiply.
inline __m128i Product(__m128i a, __m128i w) {
  const __m128i t = _mm_mullo_epi16(a, w);
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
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

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

enum class GroupKind { kClear, kOpaque, kGrey, kOther };

// Sorts 16 mask pixels (48 bytes, loaded into r) by what drawing them takes.
[[gnu::always_inline]] inline GroupKind Classify(const std::uint8_t* m, __m128i r[3]) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(static_cast<char>(255));
  r[0] = Load(m), r[1] = Load(m + 16), r[2] = Load(m + 32);
  const __m128i all = _mm_and_si128(_mm_and_si128(r[0], r[1]), r[2]);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, full)) == 0xFFFF) return GroupKind::kClear;
  const __m128i any = _mm_or_si128(_mm_or_si128(r[0], r[1]), r[2]);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) return GroupKind::kOpaque;
  // Grey masks (each pixel's three bytes equal) give every byte its own weight at once.
  const int e0 = _mm_movemask_epi8(_mm_cmpeq_epi8(r[0], _mm_srli_si128(r[0], 1)));
  const int e1 = _mm_movemask_epi8(_mm_cmpeq_epi8(r[1], _mm_srli_si128(r[1], 1)));
  const int e2 = _mm_movemask_epi8(_mm_cmpeq_epi8(r[2], _mm_srli_si128(r[2], 1)));
  constexpr int k0 = 0b0011011011011011, k1 = 0b0101101101101101, k2 = 0b0110110110110110;
  if (m[15] == m[16] && m[31] == m[32] && (e0 & k0) == k0 && (e1 & k1) == k1 && (e2 & k2) == k2)
    return GroupKind::kGrey;
  return GroupKind::kOther;
}

// The weight of each byte of a grey group: 255 − m, or [255 − m][alpha].
[[gnu::always_inline]] inline __m128i GreyWeight(__m128i m, int alpha) {
  const __m128i w = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(255)), m);
  if (alpha < 0) return w;
  const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(static_cast<short>(alpha));
  return _mm_packus_epi16(Product(_mm_unpacklo_epi8(w, zero), a),
                          Product(_mm_unpackhi_epi8(w, zero), a));
}

void OtherGroup(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, int alpha) {
  const std::uint8_t* ta = kBlendTable.entries[alpha < 0 ? 255 : alpha].data();
  for (int i = 0; i < 48; i += 3) {
    const int w = ta[255 - m[i]];
    for (int c = 0; c < 3; ++c) d[i + c] = Scalar(s[i + c], w, d[i + c]);
  }
}

// The mask blend of whole groups of 16 pixels, with the given sixteen-byte blend (inlined
// into each caller, so it takes the caller's instruction set).
template <__m128i (*Blend)(__m128i, __m128i, __m128i)>
[[gnu::always_inline]] inline void MaskedGroupsWith(const std::uint8_t* s, const std::uint8_t* m,
                                                    std::uint8_t* d, int groups, int alpha) {
  const __m128i aw = _mm_set1_epi8(static_cast<char>(alpha));
  for (int g = 0; g < groups; ++g, s += 48, m += 48, d += 48) {
    __m128i r[3];
    switch (Classify(m, r)) {
      case GroupKind::kClear: break;
      case GroupKind::kOpaque:
        for (int k = 0; k < 48; k += 16)
          Store(d + k, alpha < 0 ? Load(s + k) : Blend(Load(s + k), aw, Load(d + k)));
        break;
      case GroupKind::kGrey:
        for (int k = 0; k < 3; ++k)
          Store(d + k * 16, Blend(Load(s + k * 16), GreyWeight(r[k], alpha), Load(d + k * 16)));
        break;
      case GroupKind::kOther: OtherGroup(s, m, d, alpha);
    }
  }
}

#if defined(KORV_WIDE_BLEND)
// [x][y] of 16-bit lanes: t / 255 truncated is ((t + 1) × 257) >> 16 for every t up to
// 255 × 255, one high multiply with no shift after it.
__attribute__((target("avx2"))) inline __m256i Product32(__m256i x, __m256i y) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(1));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Thirty-two bytes of [a][w] + [b][255 − w], the even and odd bytes in separate 16-bit lanes
// (we, wo: their weights), so that no byte is shuffled.
// ve, vo: 255 − we, 255 − wo.
__attribute__((target("avx2"))) inline __m256i Blend32(__m256i a, __m256i we, __m256i ve,
                                                       __m256i wo, __m256i vo, __m256i b) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i even = _mm256_add_epi16(Product32(_mm256_and_si256(a, low), we),
                                        Product32(_mm256_and_si256(b, low), ve));
  const __m256i odd = _mm256_add_epi16(Product32(_mm256_srli_epi16(a, 8), wo),
                                       Product32(_mm256_srli_epi16(b, 8), vo));
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store32(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Byte shuffles that put each pixel's blue mask byte under every byte of the pixel, the even
// bytes' in one set of 16-bit lanes and the odd bytes' in another (0x80 clears the high byte).
// Indexed by the step's offset mod 3; each 16-byte lane is loaded from the blue byte of the
// pixel its first byte belongs to, and the second lane's phase is one more than the first's.
struct WeightShuffles {
  std::uint8_t even[3][32], odd[3][32];
  constexpr WeightShuffles() : even{}, odd{} {
    for (int p = 0; p < 3; ++p)
      for (int lane = 0; lane < 2; ++lane) {
        const int phase = (p + lane) % 3;
        for (int k = 0; k < 8; ++k) {
          even[p][lane * 16 + 2 * k] = static_cast<std::uint8_t>(3 * ((2 * k + phase) / 3));
          odd[p][lane * 16 + 2 * k] = static_cast<std::uint8_t>(3 * ((2 * k + 1 + phase) / 3));
          even[p][lane * 16 + 2 * k + 1] = odd[p][lane * 16 + 2 * k + 1] = 0x80;
        }
      }
  }
};
constexpr WeightShuffles kWeightShuffles{};

// The 32 blended bytes at offset q of a group that starts on a pixel: the weight of each byte
// is 255 − its pixel's blue mask byte, or [that][alpha].
template <int q, bool withAlpha>
__attribute__((target("avx2"))) inline __m256i MaskedStep(const std::uint8_t* s,
                                                          const std::uint8_t* m,
                                                          const std::uint8_t* d, int alpha) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  constexpr int p = q % 3;
  const __m256i lanes =
      _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(m + q + 16 - (p + 1) % 3),
                          reinterpret_cast<const __m128i*>(m + q - p));
  const __m256i me = _mm256_shuffle_epi8(lanes, Load32(kWeightShuffles.even[p]));
  const __m256i mo = _mm256_shuffle_epi8(lanes, Load32(kWeightShuffles.odd[p]));
  __m256i we = _mm256_xor_si256(me, low), wo = _mm256_xor_si256(mo, low);
  if (!withAlpha) return Blend32(Load32(s + q), we, me, wo, mo, Load32(d + q));
  const __m256i a = _mm256_set1_epi16(static_cast<short>(alpha));
  we = Product32(we, a), wo = Product32(wo, a);
  return Blend32(Load32(s + q), we, _mm256_xor_si256(we, low), wo, _mm256_xor_si256(wo, low),
                 Load32(d + q));
}

// Groups of 32 pixels (96 bytes, three steps), then one of 16 as two overlapping steps
// (both read before either writes; the bytes they share come out the same from both).
template <bool withAlpha>
__attribute__((target("avx2"))) inline void MaskedGroupsWide(const std::uint8_t* s,
                                                             const std::uint8_t* m, std::uint8_t* d,
                                                             int groups, int alpha) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i aw = _mm256_set1_epi16(static_cast<short>(alpha)), av = _mm256_xor_si256(aw, low);
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi8(static_cast<char>(255));
  for (int g = 0; g + 2 <= groups; g += 2, s += 96, m += 96, d += 96) {
    const __m256i m0 = Load32(m), m1 = Load32(m + 32), m2 = Load32(m + 64);
    const __m256i all = _mm256_and_si256(_mm256_and_si256(m0, m1), m2);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(all, full)) == -1) continue;  // clear
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), m2);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, zero)) == -1) {  // opaque
      for (int k = 0; k < 96; k += 32)
        Store32(d + k,
                withAlpha ? Blend32(Load32(s + k), aw, av, aw, av, Load32(d + k)) : Load32(s + k));
      continue;
    }
    const __m256i r0 = MaskedStep<0, withAlpha>(s, m, d, alpha);
    const __m256i r1 = MaskedStep<32, withAlpha>(s, m, d, alpha);
    Store32(d, r0), Store32(d + 32, r1), Store32(d + 64, MaskedStep<64, withAlpha>(s, m, d, alpha));
  }
  if (groups % 2 != 0) {
    const __m256i r0 = MaskedStep<0, withAlpha>(s, m, d, alpha);
    const __m256i r1 = MaskedStep<16, withAlpha>(s, m, d, alpha);
    Store32(d, r0), Store32(d + 16, r1);
  }
}

// A row of at least 16 pixels: the last 16 are blended first from the bytes as they are and
// stored after the whole groups, so those they share get the same bytes twice.
template <bool withAlpha>
__attribute__((target("avx2"))) void MaskedRowWide(const std::uint8_t* s, const std::uint8_t* m,
                                                   std::uint8_t* d, int pixels, int alpha) {
  const std::size_t at = std::size_t(pixels - 16) * 3;
  __m128i r[3];
  if (pixels % 16 == 0 || Classify(m + at, r) == GroupKind::kClear)
    return MaskedGroupsWide<withAlpha>(s, m, d, pixels / 16, alpha);
  const __m256i r0 = MaskedStep<0, withAlpha>(s + at, m + at, d + at, alpha);
  const __m256i r1 = MaskedStep<16, withAlpha>(s + at, m + at, d + at, alpha);
  MaskedGroupsWide<withAlpha>(s, m, d, pixels / 16, alpha);
  Store32(d + at, r0), Store32(d + at + 16, r1);
}

// Fewer than 16 pixels: the padded group BlendMaskedRow builds.
__attribute__((target("avx2"))) void MaskedSmallWide(const std::uint8_t* s, const std::uint8_t* m,
                                                     std::uint8_t* d, int groups, int alpha) {
  if (alpha < 0) return MaskedGroupsWide<false>(s, m, d, groups, alpha);
  MaskedGroupsWide<true>(s, m, d, groups, alpha);
}
#endif

// Draws the whole groups of 16 pixels, or the whole row where it can; returns the pixels done.
int DrawMaskedPixels(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, int pixels,
                     int alpha) {
#if defined(KORV_WIDE_BLEND)
  static const bool wide = __builtin_cpu_supports("avx2");  // a fact of the processor
  if (wide && pixels >= 16) {
    if (alpha < 0) return MaskedRowWide<false>(s, m, d, pixels, alpha), pixels;
    return MaskedRowWide<true>(s, m, d, pixels, alpha), pixels;
  }
  if (wide) return MaskedSmallWide(s, m, d, pixels / 16, alpha), pixels / 16 * 16;
#endif
  return MaskedGroupsWith<Blend16>(s, m, d, pixels / 16, alpha), pixels / 16 * 16;
}
#endif

}  // namespace

#if defined(KORV_WIDE_BLEND)
namespace {

// The whole-row blends thirty-two bytes at a time; each returns how many bytes it did.
__attribute__((target("avx2"))) int WeightedWide(const std::uint8_t* a, const std::uint8_t* weight,
                                                 const std::uint8_t* b, std::uint8_t* out,
                                                 int bytes) {
  const __m256i low = _mm256_set1_epi16(0x00FF), full = _mm256_set1_epi16(255);
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i w = Load32(weight + i);
    const __m256i we = _mm256_and_si256(w, low), wo = _mm256_srli_epi16(w, 8);
    Store32(out + i, Blend32(Load32(a + i), we, _mm256_sub_epi16(full, we), wo,
                             _mm256_sub_epi16(full, wo), Load32(b + i)));
  }
  return i;
}

__attribute__((target("avx2"))) int ConstantWide(const std::uint8_t* a, const std::uint8_t* b,
                                                 std::uint8_t* out, int bytes, int weight) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i v = _mm256_set1_epi16(static_cast<short>(255 - weight));
  int i = 0;
  for (; i + 32 <= bytes; i += 32)
    Store32(out + i, Blend32(Load32(a + i), w, v, w, v, Load32(b + i)));
  return i;
}

// Only the bytes of one parity are blended: they sit in one half of each 16-bit lane.
__attribute__((target("avx2"))) int AlternateWide(const std::uint8_t* a, const std::uint8_t* b,
                                                  std::uint8_t* out, int bytes, int weight,
                                                  int parity) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i v = _mm256_set1_epi16(static_cast<short>(255 - weight));
  const __m256i low = _mm256_set1_epi16(0x00FF);
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i av = Load32(a + i), bv = Load32(b + i), ov = Load32(out + i);
    if (parity == 0) {
      const __m256i r = _mm256_add_epi16(Product32(_mm256_and_si256(av, low), w),
                                         Product32(_mm256_and_si256(bv, low), v));
      Store32(out + i, _mm256_or_si256(_mm256_andnot_si256(low, ov), r));
    } else {
      const __m256i r = _mm256_add_epi16(Product32(_mm256_srli_epi16(av, 8), w),
                                         Product32(_mm256_srli_epi16(bv, 8), v));
      Store32(out + i, _mm256_or_si256(_mm256_and_si256(low, ov), _mm256_slli_epi16(r, 8)));
    }
  }
  return i;
}

__attribute__((target("avx2"))) int SoftMaskWide(const std::uint8_t* a, const std::uint8_t* mask,
                                                 int t, const std::uint8_t* b, std::uint8_t* out,
                                                 int bytes) {
  const __m256i low = _mm256_set1_epi16(0x00FF), full = _mm256_set1_epi16(255);
  const __m256i vt = _mm256_set1_epi16(static_cast<short>(t));
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    // clamp(t − m, 0, 255) in the even and odd bytes' 16-bit lanes.
    const __m256i m = Load32(mask + i);
    const __m256i we = _mm256_min_epi16(_mm256_subs_epu16(vt, _mm256_and_si256(m, low)), full);
    const __m256i wo = _mm256_min_epi16(_mm256_subs_epu16(vt, _mm256_srli_epi16(m, 8)), full);
    Store32(out + i, Blend32(Load32(a + i), we, _mm256_sub_epi16(full, we), wo,
                             _mm256_sub_epi16(full, wo), Load32(b + i)));
  }
  return i;
}

bool WideRows() {
  static const bool wide = __builtin_cpu_supports("avx2");  // a fact of the processor
  return wide;
}

}  // namespace
#endif

void BlendRowWeighted(const std::uint8_t* a, const std::uint8_t* weight, const std::uint8_t* b,
                      std::uint8_t* out, int bytes) {
  int i = 0;
#if defined(KORV_WIDE_BLEND)
  if (WideRows()) i = WeightedWide(a, weight, b, out, bytes);
#endif
#if defined(__SSE2__)
  for (; i + 16 <= bytes; i += 16)
    Store(out + i, Blend16(Load(a + i), Load(weight + i), Load(b + i)));
#endif
  for (; i < bytes; ++i) out[i] = Scalar(a[i], weight[i], b[i]);
}

#if defined(KORV_WIDE_BLEND)
namespace {

// Sixteen bytes at a time with the products in one 256-bit register: the same bytes.
__attribute__((target("avx2"))) int TintGroupsWide(std::uint8_t* row, int bytes,
                                                   const std::uint8_t pattern[48]) {
  const __m256i k = _mm256_set1_epi16(static_cast<short>(0x8081));
  __m256i w[3];
  for (int j = 0; j < 3; ++j) w[j] = _mm256_cvtepu8_epi16(Load(pattern + 16 * j));
  int i = 0;
  for (; i + 48 <= bytes; i += 48)
    for (int j = 0; j < 3; ++j) {
      const __m256i t = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(Load(row + i + 16 * j)), w[j]);
      const __m256i p = _mm256_srli_epi16(_mm256_mulhi_epu16(t, k), 7);
      Store(row + i + 16 * j,
            _mm_packus_epi16(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1)));
    }
  return i;
}

}  // namespace
#endif

void TintRow(std::uint8_t* row, int pixels, const std::uint8_t colour[3]) {
  const int bytes = pixels * 3;
  int i = 0;
#if defined(__SSE2__)
  // The colour repeats every 48 bytes: three weight registers, built once.
  std::uint8_t pattern[48];
  for (int k = 0; k < 48; ++k) pattern[k] = colour[k % 3];
#if defined(KORV_WIDE_BLEND)
  static const bool wide = __builtin_cpu_supports("avx2");  // a fact of the processor
  if (wide) i = TintGroupsWide(row, bytes, pattern);
#endif
  const __m128i zero = _mm_setzero_si128();
  __m128i lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const __m128i w = Load(pattern + 16 * k);
    lo[k] = _mm_unpacklo_epi8(w, zero), hi[k] = _mm_unpackhi_epi8(w, zero);
  }
  for (; i + 48 <= bytes; i += 48)
    for (int k = 0; k < 3; ++k) {
      const __m128i p = Load(row + i + 16 * k);
      Store(row + i + 16 * k, _mm_packus_epi16(Product(_mm_unpacklo_epi8(p, zero), lo[k]),
                                               Product(_mm_unpackhi_epi8(p, zero), hi[k])));
    }
#endif
  for (; i < bytes; ++i) row[i] = kBlendTable(row[i], colour[i % 3]);
}

void BlendRowConstant(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                      int weight) {
  int i = 0;
#if defined(KORV_WIDE_BLEND)
  if (WideRows()) i = ConstantWide(a, b, out, bytes, weight);
#endif
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi8(static_cast<char>(weight));
  for (; i + 16 <= bytes; i += 16) Store(out + i, Blend16(Load(a + i), w, Load(b + i)));
#endif
  for (; i < bytes; ++i) out[i] = Scalar(a[i], weight, b[i]);
}

void BlendRowAlternate(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int bytes,
                       int weight, int parity) {
  int i = 0;
#if defined(KORV_WIDE_BLEND)
  if (WideRows()) i = AlternateWide(a, b, out, bytes, weight, parity);
#endif
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi8(static_cast<char>(weight));
  // Bytes of the wanted parity are all ones.
  const __m128i keep =
      parity == 0 ? _mm_set1_epi16(0x00FF) : _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i blended = Blend16(Load(a + i), w, Load(b + i));
    Store(out + i,
          _mm_or_si128(_mm_and_si128(keep, blended), _mm_andnot_si128(keep, Load(out + i))));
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

void BlendRowSoftMask(const std::uint8_t* a, const std::uint8_t* mask, int t, const std::uint8_t* b,
                      std::uint8_t* out, int bytes) {
  if (t > 510) t = 510;  // as SoftMaskWeights
  int i = 0;
#if defined(KORV_WIDE_BLEND)
  if (WideRows()) i = SoftMaskWide(a, mask, t, b, out, bytes);
#endif
  std::uint8_t weights[1024];
  while (i < bytes) {
    const int n = std::min(bytes - i, int(sizeof weights));
    SoftMaskWeights(mask + i, t, weights, n);
    BlendRowWeighted(a + i, weights, b + i, out + i, n);
    i += n;
  }
}

void BlendMaskedRow(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, int pixels,
                    int alpha) {
  const std::uint8_t* ta = kBlendTable.entries[alpha < 0 ? 255 : alpha].data();
  int i = 0;
#if defined(__SSE2__)
  i = DrawMaskedPixels(s, m, d, pixels, alpha);
  if (i < pixels) {
    // The last pixels as one more group, padded with clear ones that leave d alone.
    const std::size_t at = std::size_t(i) * 3, bytes = std::size_t(pixels - i) * 3;
    std::uint8_t ts[48] = {}, tm[48], td[48] = {};
    std::memset(tm, 255, sizeof tm);
    std::memcpy(ts, s + at, bytes), std::memcpy(tm, m + at, bytes), std::memcpy(td, d + at, bytes);
    DrawMaskedPixels(ts, tm, td, 16, alpha);
    std::memcpy(d + at, td, bytes);
    i = pixels;
  }
#endif
  for (; i < pixels; ++i) {
    const int w = ta[255 - m[i * 3]];
    for (int c = 0; c < 3; ++c) d[i * 3 + c] = Scalar(s[i * 3 + c], w, d[i * 3 + c]);
  }
}

}  // namespace korv
