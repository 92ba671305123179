// The 52 sound slots (0 voice, 1 … 49 effects, 50 and 51 the two parts of loop music), each
// a mixer voice holding one whole decoded sound.
#pragma once

#include <array>
#include <filesystem>

namespace korv {

struct Engine;

// Hundredths of a decibel for an attenuation: −10000 for 100, −25 × attenuation otherwise.
int AttenuationToLevel(int attenuation);

// Opens the sound device once; false without one.
bool InitSoundDevice(Engine& engine);
// Stops and releases the slot, then decodes the file into it. False when the file cannot be
// read or there is no device.
bool LoadSoundBuffer(Engine& engine, int slot, const std::filesystem::path& path);
// Sets the slot's level (slot 0 the voice attenuation, 1 … 49 the effect attenuation, 50 and
// 51 keep theirs) and plays it from where it is, looping or once.
void StartSoundBuffer(Engine& engine, int slot, bool loop);
void StopSoundBuffer(Engine& engine, int slot);
void SetSoundBufferLevel(Engine& engine, int slot, int attenuation);
// True while a one-shot sound plays; a sound found ended is released.
bool IsSoundBufferPlaying(Engine& engine, int slot);
// The slot's sound ran to its end (consumes the signal, like an auto-reset event).
bool TakeSoundBufferEnd(Engine& engine, int slot);

}  // namespace korv
