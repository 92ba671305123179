// Copying one short row of pixel bytes: sixteen at a time with an overlapping last chunk, as
// the library call costs more than the copy at the sizes of glyphs, buttons and small
// rectangles; long rows go to memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv {

inline void CopyRowBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
#if defined(__SSE2__)
  if (bytes >= 16 && bytes <= 256) {
    std::size_t i = 0;
    for (; i + 16 < bytes; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + bytes - 16)));
    return;
  }
#endif
  std::memcpy(to, from, bytes);
}

}  // namespace korv
