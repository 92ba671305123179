// The Ogg decoder module: OggOpen reports the 16-bit PCM format and decoded size of a file,
// OggDecode decodes all of it, OggClose lets it go. One file is open at a time, as the
// calling convention has no handle.
#include <cstdint>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace {

struct OpenFile {
  bool open = false;
  OggVorbis_File file{};
};

OpenFile& Current() {
  static OpenFile current;  // the interface has no handle to carry this
  return current;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void OggClose() {
  OpenFile& current = Current();
  if (current.open) ov_clear(&current.file);
  current.open = false;
}

// A file that cannot be read reports 0 channels, rate 0 and 0 bytes.
__attribute__((visibility("default"))) void OggOpen(const char* path, std::int16_t* channels,
                                                    std::int32_t* rate, std::int32_t* bytes) {
  OggClose();
  *channels = 0;
  *rate = 0;
  *bytes = 0;
  OpenFile& current = Current();
  if (ov_fopen(path, &current.file) != 0) return;
  current.open = true;
  const vorbis_info* info = ov_info(&current.file, -1);
  const ogg_int64_t frames = ov_pcm_total(&current.file, -1);
  if (info == nullptr || info->channels < 1 || info->channels > 8 || frames < 0) {
    OggClose();
    return;
  }
  const ogg_int64_t total = frames * info->channels * 2;
  if (total > INT32_MAX) {
    OggClose();
    return;
  }
  *channels = static_cast<std::int16_t>(info->channels);
  *rate = static_cast<std::int32_t>(info->rate);
  *bytes = static_cast<std::int32_t>(total);
}

// Fills destination with up to byteCount bytes of little-endian 16-bit samples; what a
// damaged stream does not yield stays as it was (the caller zeroes it).
__attribute__((visibility("default"))) void OggDecode(void* destination, std::int32_t byteCount) {
  OpenFile& current = Current();
  if (!current.open || destination == nullptr || byteCount <= 0) return;
  char* out = static_cast<char*>(destination);
  std::int32_t done = 0;
  int section = 0;
  int holes = 0;
  while (done < byteCount) {
    const long got = ov_read(&current.file, out + done, byteCount - done, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      if (++holes > 64) break;  // a stream that is all damage ends here
      continue;
    }
    done += static_cast<std::int32_t>(got);
  }
}

}  // extern "C"
