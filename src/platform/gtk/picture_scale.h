// The row loops of the full-screen scaler, on plain 0x00RRGGBB words: no toolkit, so that the
// tests can compare them with a pixel-by-pixel version of the same arithmetic.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The blends have an AVX2 form, picked at run time; the plain loops give the same bytes and
// finish the rows.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KORV_HAS_AVX2_ROWS 1
#endif

// A loop left to the vectoriser, with a second copy for processors with AVX2 picked at load
// time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_ADDRESS__)
#define KORV_ROW_LOOP \
  __attribute__((target_clones("avx2", "default"), optimize("O3", "tree-vectorize")))
#else
#define KORV_ROW_LOOP
#endif

namespace korv {

// a × (256 − w) + b × w, over 256, on the three colour bytes at once: red and blue in one
// lane pair, green in the other.
inline std::uint32_t MixPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

// Where each output pixel of begin … end samples the source: its centre mapped back, clamped
// at the edges; the two source pixels it blends and the weight of the second in 1/256. Kept
// as separate arrays so the row loops read them in straight lines.
struct ScaleTaps {
  std::vector<std::int32_t> first, second;
  std::vector<std::uint32_t> weight;

  ScaleTaps(int from, int to, int begin, int end) {
    const std::size_t count = static_cast<std::size_t>(std::max(end - begin + 1, 0));
    first.reserve(count);
    second.reserve(count);
    weight.reserve(count);
    for (int i = begin; i <= end; ++i) {
      // Position in 1/256 source pixels: (i + 0.5) × from / to − 0.5.
      long long pos = ((2LL * i + 1) * from * 256) / (2LL * to) - 128;
      pos = std::clamp<long long>(pos, 0, (from - 1) * 256LL);
      int at = static_cast<int>(pos >> 8);
      std::uint32_t w = static_cast<std::uint32_t>(pos & 255);
      if (at >= from - 1) at = from - 1, w = 0;
      first.push_back(at);
      second.push_back(std::min(at + 1, from - 1));
      weight.push_back(w);
    }
  }
};

#ifdef KORV_HAS_AVX2_ROWS
// MixPixel on eight pixels, in 16-bit lanes: red and blue of a word in its two lanes, green
// in the lower lane of the word shifted down. Every sum stays below 65536, so the lanes give
// exactly MixPixel's bytes. w and rest (256 − w) hold the weight in both lanes of each word.
__attribute__((target("avx2"))) inline __m256i MixPixels8(__m256i a, __m256i b, __m256i w,
                                                          __m256i rest) {
  const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, lowBytes), rest),
                                      _mm256_mullo_epi16(_mm256_and_si256(b, lowBytes), w));
  const __m256i g = _mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), lowBytes), rest),
      _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), lowBytes), w));
  return _mm256_or_si256(_mm256_srli_epi16(rb, 8),
                         _mm256_and_si256(g, _mm256_set1_epi32(0x0000FF00)));
}

// Eight output pixels at a time sample at most eight neighbouring source pixels when the
// picture is enlarged: those are loaded once and shuffled into place. Blocks that reach
// further (shrinking) or past the row's end are left to the plain loop.
__attribute__((target("avx2"))) inline std::size_t MixAcrossAvx2(
    const std::uint32_t* in, int inWidth, const std::int32_t* first, const std::int32_t* second,
    const std::uint32_t* weight, std::uint32_t* out, std::size_t count) {
  const __m256i full = _mm256_set1_epi16(256);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::int32_t base = first[i];
    if (second[i + 7] - base >= 8 || base + 8 > inWidth) break;
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
    const __m256i shift = _mm256_set1_epi32(base);
    const __m256i a = _mm256_permutevar8x32_epi32(
        window,
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + i)), shift));
    const __m256i b = _mm256_permutevar8x32_epi32(
        window,
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + i)), shift));
    __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
    w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        MixPixels8(a, b, w, _mm256_sub_epi16(full, w)));
  }
  return i;
}

__attribute__((target("avx2"))) inline std::size_t MixDownAvx2(const std::uint32_t* upper,
                                                               const std::uint32_t* lower,
                                                               std::uint32_t weight,
                                                               std::uint32_t* out,
                                                               std::size_t count) {
  const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i rest = _mm256_set1_epi16(static_cast<short>(256 - weight));
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MixPixels8(a, b, w, rest));
  }
  return i;
}

inline bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif

// One source row scaled across: out[i] blends in[first[i]] and in[second[i]].
// The row holds inWidth pixels.
inline void MixAcross(const std::uint32_t* in, int inWidth, const std::int32_t* first,
                      const std::int32_t* second, const std::uint32_t* weight, std::uint32_t* out,
                      std::size_t count) {
  std::size_t i = 0;
#ifdef KORV_HAS_AVX2_ROWS
  if (HasAvx2()) i = MixAcrossAvx2(in, inWidth, first, second, weight, out, count);
#endif
  for (; i < count; ++i) out[i] = MixPixel(in[first[i]], in[second[i]], weight[i]);
}

// Two scaled rows blended down with one weight.
inline void MixDown(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
                    std::uint32_t* out, std::size_t count) {
  std::size_t i = 0;
#ifdef KORV_HAS_AVX2_ROWS
  if (HasAvx2()) i = MixDownAvx2(upper, lower, weight, out, count);
#endif
  for (; i < count; ++i) out[i] = MixPixel(upper[i], lower[i], weight);
}

#ifdef KORV_HAS_AVX2_ROWS
// Eight pixels a step: each half of a 32-byte load moved to hold four pixels' twelve bytes,
// then spread one pixel a word. A load reads a few bytes past its eight pixels, so the last
// pixels are left to the plain loop.
__attribute__((target("avx2"))) inline std::size_t WidenBgrAvx2(const std::uint8_t* in,
                                                                std::uint32_t* out,
                                                                std::size_t count) {
  const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                          1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  std::size_t i = 0;
  for (; i + 11 <= count; i += 8) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 3 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, halves), spread));
  }
  return i;
}
#endif

// The frame's blue, green, red bytes become native-endian 0x00RRGGBB words.
KORV_ROW_LOOP inline void WidenBgrRow(const std::uint8_t* in, std::uint32_t* out,
                                      std::size_t count) {
  std::size_t i = 0;
#ifdef KORV_HAS_AVX2_ROWS
  if (HasAvx2()) i = WidenBgrAvx2(in, out, count);
#endif
  for (; i < count; ++i)
    out[i] = (std::uint32_t{in[3 * i + 2]} << 16) | (std::uint32_t{in[3 * i + 1]} << 8) | in[3 * i];
}

// A picture of words: the first row and the distance between rows, in words.
struct PixelRows {
  std::uint32_t* data;
  std::ptrdiff_t stride;
  int width, height;
  std::uint32_t* Row(int y) const { return data + y * stride; }
};

// The smooth scale of output rows first … last of the rectangle left … right whose first row
// is top (taps are counted from left and top), reading source row y (width pixels) from
// sourceRow(y). Each source row is scaled across once and kept while the output rows that
// blend it go by, then rows are blended down.
template <class SourceRow>
inline void ScaleRowsSmoothFrom(SourceRow&& sourceRow, int width, const PixelRows& dst,
                                const ScaleTaps& columns, const ScaleTaps& rows, int left,
                                int right, int top, int first, int last) {
  const std::size_t span = static_cast<std::size_t>(right - left + 1);
  std::vector<std::uint32_t> cache(span * 2);
  int cachedRow[2] = {-1, -1};
  auto across = [&](int y) -> const std::uint32_t* {
    for (int slot = 0; slot < 2; ++slot)
      if (cachedRow[slot] == y) return cache.data() + span * slot;
    const int slot = cachedRow[0] < cachedRow[1] ? 0 : 1;  // the older (upper) row goes
    cachedRow[slot] = y;
    std::uint32_t* out = cache.data() + span * slot;
    MixAcross(sourceRow(y), width, columns.first.data(), columns.second.data(),
              columns.weight.data(), out, span);
    return out;
  };
  for (int y = first; y <= last; ++y) {
    const std::size_t r = static_cast<std::size_t>(y - top);
    const std::uint32_t weight = rows.weight[r];
    const std::uint32_t* upper = across(rows.first[r]);
    std::uint32_t* out = dst.Row(y) + left;
    if (weight == 0) {
      std::memcpy(out, upper, span * sizeof(std::uint32_t));  // a blend with itself
    } else {
      MixDown(upper, across(rows.second[r]), weight, out, span);
    }
  }
}

inline void ScaleRowsSmooth(const PixelRows& src, const PixelRows& dst, const ScaleTaps& columns,
                            const ScaleTaps& rows, int left, int right, int top, int first,
                            int last) {
  ScaleRowsSmoothFrom([&](int y) -> const std::uint32_t* { return src.Row(y); }, src.width, dst,
                      columns, rows, left, right, top, first, last);
}

// Nearest-neighbour at a whole scale k, over the rectangle of dst.
inline void ScaleRowsWhole(const PixelRows& src, const PixelRows& dst, int k, int left, int right,
                           int top, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* in = src.Row(y / k);
    std::uint32_t* out = dst.Row(y);
    for (int x = left; x <= right; ++x) out[x] = in[x / k];
  }
}

}  // namespace korv
