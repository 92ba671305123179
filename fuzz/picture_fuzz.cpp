// JPEG and PNG bytes from outside, through the loader's content-chosen decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korv::Surface surface;
  bool alpha = false;
  const int cells = size > 0 ? 1 + data[size - 1] % 4 : 1;
  if (korv::DecodeBySignature({data, size}, surface, cells, alpha) &&
      surface.pixels.size() != static_cast<std::size_t>(surface.stride) * surface.height)
    std::abort();
  return 0;
}
