// Bitmap files from outside: ReadBmp must fail or give a Surface whose pixels match its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korv::Surface surface;
  if (korv::ReadBmp({data, size}, surface) &&
      surface.pixels.size() != static_cast<std::size_t>(surface.stride) * surface.height)
    std::abort();
  return 0;
}
