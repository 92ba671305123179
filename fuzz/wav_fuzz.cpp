// WAV bytes from outside: the chunk search, the format record and the PCM conversion must
// return a result or nothing, whatever the bytes are.
#include <cstddef>
#include <cstdint>

#include "audio/sound_decode.h"
#include "audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto wav = korv::ReadWav(bytes)) {
    // The record and the data lie inside the input.
    if (!wav->data.empty() &&
        (wav->data.data() < data || wav->data.data() + wav->data.size() > data + size))
      __builtin_trap();
  }
  (void)korv::DecodePcmWav(bytes);
  return 0;
}
