// Packed archive entries from outside: decoding stops at the input's end or the output limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static korv::LzssWindow window;  // carried over between inputs, as between entries
  if (size == 0) return 0;
  const std::size_t limit = data[0] * 64u;
  std::string out;
  korv::DecodeLzss({data + 1, size - 1}, window, out, limit);
  if (out.size() > limit || out.size() > (size - 1) * 8 / 9 * 17 + 17) std::abort();
  return 0;
}
