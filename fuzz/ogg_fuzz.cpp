// Ogg bytes from outside, on both routes that read them: the bundled decoder module
// (OggOpen / OggDecode / OggClose, as the sound buffers call it) and the media decoder of
// the music channel. Neither may crash or read outside what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/dynamic_library.h"
#include "platform/media_decode.h"

namespace {

using OpenFn = void (*)(const char*, std::int16_t*, std::int32_t*, std::int32_t*);
using DecodeFn = void (*)(void*, std::int32_t);
using CloseFn = void (*)();

struct Module {
  OpenFn open = nullptr;
  DecodeFn decode = nullptr;
  CloseFn close = nullptr;
};

// The module of the same build: build/plugins/oggdec.so beside build/fuzz/.
Module LoadModule() {
  Module module;
  const auto folder = korv::EnginePluginFolder().parent_path().parent_path() / "plugins";
  void* library = korv::OpenDynamicLibrary(folder / "oggdec.so");
  module.open = reinterpret_cast<OpenFn>(korv::FindDynamicSymbol(library, "OggOpen"));
  module.decode = reinterpret_cast<DecodeFn>(korv::FindDynamicSymbol(library, "OggDecode"));
  module.close = reinterpret_cast<CloseFn>(korv::FindDynamicSymbol(library, "OggClose"));
  return module;
}

const std::filesystem::path& InputPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("korv-ogg-fuzz-" + std::to_string(::getpid()) + ".ogg");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Module module = LoadModule();
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (module.open != nullptr) {
    std::int16_t channels = 0;
    std::int32_t rate = 0, bytes = 0;
    module.open(InputPath().c_str(), &channels, &rate, &bytes);
    // A small bound keeps a lying length from costing the run; the decoder must stop there.
    if (bytes > 0 && bytes <= (1 << 24)) {
      std::vector<std::uint8_t> pcm(static_cast<std::size_t>(bytes));
      module.decode(pcm.data(), bytes);
    }
    module.close();
  }
  (void)korv::DecodeMediaFile(InputPath(), 44100 * 60);
  return 0;
}
