// The sound channels as the script sees them: music, loop music, wave, MIDI, CD and the 50
// sound channels (0 the voice, 1 … 49 effects), with their volumes, loops and fades.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

struct Engine;

// Stops every channel; withEffects also stops looping waves and looping sound channels
// (one-shot waves and effects play on).
void StopAllSound(Engine& engine, bool withEffects);

enum class VoiceShorthand { kWave, kWaveOnChannel, kMp3 };
// The voice shorthands of the dispatcher: vNAME, dvNAME and mvNAME.
void PlayVoiceShorthand(Engine& engine, VoiceShorthand kind, std::string_view name);

// The operations behind the commands (also used to restore sound after loading a save).
void PlayMusic(Engine& engine, std::string_view name, bool loop);
void StopMusic(Engine& engine);
void PlayLoopMusic(Engine& engine, std::string_view intro, std::string_view loop);
void StopLoopMusic(Engine& engine);
void PlayWave(Engine& engine, std::string_view name, bool loop);
void StopWave(Engine& engine);
void PlayMidi(Engine& engine, std::string_view name, bool loop);
void StopMidi(Engine& engine);
void PlayCdTrack(Engine& engine, int track, bool loop);
void StopCd(Engine& engine);
void PlayEffect(Engine& engine, int channel, std::string_view name, bool loop);
void LoadEffect(Engine& engine, int channel, std::string_view name);
void StartEffect(Engine& engine, int channel, bool loop);
void StopEffect(Engine& engine, int channel);
// Also the music level of a playing movie: the volume dialog's music slider comes here too.
void SetMusicAttenuation(Engine& engine, int attenuation);
// The CD line's volume control (negative counts as 0).
void SetCdVolume(Engine& engine, int volume);
// Gives a sound channel a level, by its route (library or sound buffer).
void SetChannelAttenuation(Engine& engine, int channel, int attenuation);
// Applies the voice attenuation to channel 0, or the effect attenuation to channels 1 … 49.
void ApplyVoiceAttenuation(Engine& engine);
void ApplyEffectAttenuation(Engine& engine);
// The settings' sounds: channel 10 with a device, else the wave channel.
void PlaySystemSound(Engine& engine, std::string_view name, bool loop);

// Queries of the waits: a one-shot wave plays; a sound channel plays a one-shot sound.
bool IsWavePlaying(Engine& engine);
bool IsChannelPlaying(Engine& engine, int channel);
bool IsCdPlaying(Engine& engine);

// The main window's 30 ms timer.
void OnHousekeepingTick(Engine& engine);
// A left click stops a wave started by the v shorthand.
void OnLeftClick(Engine& engine);
// The audio thread (loop-music switch, ducking), started once at the first game start.
void StartAudioThread(Engine& engine);
// One pass of the audio thread at nowMs; returns the milliseconds until the next.
int AudioThreadPass(Engine& engine, std::uint32_t nowMs);
// At window close: every channel stops, then the libraries are let go and the device closed.
void ShutDownSound(Engine& engine);

}  // namespace korv
