// spb pictures from outside: any bytes decode to a picture of the size they give, or fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/spb.h"
#include "platform/pixel_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Headers of up to 256 MiB of pixels are valid and decode (slowly, under the sanitizers);
  // the fuzzer spends its time on the bit stream of pictures up to 65536 pixels.
  auto byte = [&](std::size_t i) -> std::int64_t { return i < size ? data[i] : 0xFF; };
  if (((byte(0) << 8) | byte(1)) * ((byte(2) << 8) | byte(3)) > (1 << 16)) return 0;
  korv::PixelBuffer surface;
  if (korv::DecodeSpbPicture({data, size}, surface) &&
      surface.pixels.size() != static_cast<std::size_t>(surface.stride) * surface.height)
    std::abort();
  return 0;
}
