#include "audio/sound_libraries.h"

#include "core/engine.h"
#include "plugin/plugin_cache.h"

namespace korv {
namespace {

constexpr const char* kPlayerLibrary = "kpogg.dll";
constexpr const char* kDecoderLibrary = "oggdec.dll";

template <typename Fn>
Fn Entry(Engine& engine, const char* library, const char* name) {
  return reinterpret_cast<Fn>(FindPluginEntry(engine, library, name));
}

}  // namespace

void LoadSoundLibraries(Engine& engine) {
  SoundLibraries& libraries = engine.sound.libraries;
  if (libraries.looked) return;
  libraries.looked = true;
  // The player library is used when the cache finds a build of it that loads.
  OggPlayerLibrary& player = libraries.player;
  using P = OggPlayerLibrary;
  player.initialize = Entry<P::InitializeFn>(engine, kPlayerLibrary, "Initialize");
  player.finalize = Entry<P::FinalizeFn>(engine, kPlayerLibrary, "Finalize");
  player.open = Entry<P::OpenFn>(engine, kPlayerLibrary, "Open");
  player.close = Entry<P::ChannelFn>(engine, kPlayerLibrary, "Close");
  player.play = Entry<P::PlayFn>(engine, kPlayerLibrary, "Play");
  player.isPlaying = Entry<P::IsPlayingFn>(engine, kPlayerLibrary, "IsPlaying");
  player.volume = Entry<P::VolumeFn>(engine, kPlayerLibrary, "Volume");
  // Without Open nothing could be routed there; the engine's own routes are used.
  player.loaded = player.open != nullptr;
  // There is no system sound object on this platform; the library opens its own output.
  if (player.loaded && player.initialize != nullptr) player.initialize(nullptr);
  if (player.loaded) return;
  OggDecoderLibrary& decoder = libraries.decoder;
  using D = OggDecoderLibrary;
  decoder.open = Entry<D::OpenFn>(engine, kDecoderLibrary, "OggOpen");
  decoder.decode = Entry<D::DecodeFn>(engine, kDecoderLibrary, "OggDecode");
  decoder.close = Entry<D::CloseFn>(engine, kDecoderLibrary, "OggClose");
  decoder.loaded = decoder.open != nullptr && decoder.decode != nullptr && decoder.close != nullptr;
}

void FinalizeSoundLibraries(Engine& engine) {
  OggPlayerLibrary& player = engine.sound.libraries.player;
  if (player.loaded && player.finalize != nullptr) player.finalize();
  player = OggPlayerLibrary{};
}

}  // namespace korv
