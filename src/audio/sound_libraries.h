// The two Ogg libraries a game may use: the Ogg player library ("kpogg.dll", used only when a
// game ships one) and the Ogg decoder module ("oggdec.dll", the engine's own by default).
// Both are found as shared objects through the plug-in library cache.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;

struct OggPlayerLibrary {
  using InitializeFn = void (*)(void* soundObject);
  using FinalizeFn = void (*)();
  using OpenFn = unsigned char (*)(int channel, const char* path, int offset, int length);
  using ChannelFn = void (*)(int channel);
  using PlayFn = void (*)(int channel, int loop);
  using IsPlayingFn = unsigned char (*)(int channel);
  using VolumeFn = void (*)(int channel, int level);

  bool loaded = false;
  InitializeFn initialize = nullptr;
  FinalizeFn finalize = nullptr;
  OpenFn open = nullptr;
  ChannelFn close = nullptr;
  PlayFn play = nullptr;
  IsPlayingFn isPlaying = nullptr;
  VolumeFn volume = nullptr;
};

struct OggDecoderLibrary {
  using OpenFn = void (*)(const char* path, std::int16_t* channels, std::int32_t* rate,
                          std::int32_t* bytes);
  using DecodeFn = void (*)(void* destination, std::int32_t bytes);
  using CloseFn = void (*)();

  bool loaded = false;
  OpenFn open = nullptr;
  DecodeFn decode = nullptr;
  CloseFn close = nullptr;
};

struct SoundLibraries {
  bool looked = false;
  OggPlayerLibrary player;
  OggDecoderLibrary decoder;
};

// Once per run: the player library when the game folder has one, else the decoder module.
void LoadSoundLibraries(Engine& engine);
// At window close, after every channel has stopped.
void FinalizeSoundLibraries(Engine& engine);

}  // namespace korv
