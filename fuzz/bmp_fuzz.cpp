// Bitmap files from outside: ReadBmp must fail or give a Surface whose pixels match its size,
// in one of the two drawable depths; the last byte picks the alpha layout's cell count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korv::Surface surface;
  const int alphaCells = size > 0 ? data[size - 1] % 4 : 0;
  if (!korv::ReadBmp({data, size}, surface, alphaCells)) return 0;
  if (surface.pixels.size() != static_cast<std::size_t>(surface.stride) * surface.height)
    std::abort();
  if (surface.bitsPerPixel != 8 && surface.bitsPerPixel != 24) std::abort();
  return 0;
}
