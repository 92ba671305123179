// Picture bytes from outside through gdk-pixbuf (convgif's reader).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/pixbuf_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The size check accepts at most 2^22 pixels, such as 2048 x 2048, multiplying in 64 bits so
  // large sides cannot overflow int.
  const auto picture = korv::DecodeWithPixbuf(
      {data, size}, [](int w, int h) { return std::int64_t{w} * h <= (std::int64_t{1} << 22); });
  // Bytes that give no picture pass; a returned one must hold exactly stride * height bytes.
  if (picture &&
      picture->pixels.size() != static_cast<std::size_t>(picture->stride) * picture->height)
    std::abort();
  return 0;
}
