/*
 * Keeps each sound slot's bookkeeping in step with the mixer voice of the same number. A slot is
 * loaded, then started; the mixer raises the voice's end flag, and a poll takes that flag and
 * stops the slot. exists says that the voice holds a sound, playing that the slot was started, and
 * the two can differ. The functions nest their device locks, so the lock must be re-entrant.
 */
#include "audio/sound_buffers.h"

#include "audio/mixer.h"
#include "audio/sound_decode.h"
#include "core/engine.h"

namespace korv {

// 20 gives -500, a gain of about 0.56. 100 is set apart because -2500 would still be audible.
int AttenuationToLevel(int attenuation) { return attenuation == 100 ? -10000 : -25 * attenuation; }

bool InitSoundDevice(Engine& engine) {
  SoundBufferTable& table = engine.sound.buffers;
  if (table.initialised) return true;
  // A failed opening is remembered and not tried again.
  if (table.deviceMissing) return false;
  if (!engine.sound.mixer.Attach(engine.platform.audio)) {
    table.deviceMissing = true;
    return false;
  }
  for (SoundSlot& slot : table.slots) slot.attenuation = 0;
  table.initialised = true;
  return true;
}

bool LoadSoundBuffer(Engine& engine, int slot, const std::filesystem::path& path) {
  if (!InitSoundDevice(engine)) return false;
  // Emptied before decoding, so a failed load leaves no old sound behind. Decoding itself runs
  // outside the lock and does not hold up the fill.
  StopSoundBuffer(engine, slot);
  auto sound = DecodeSoundFile(engine, path);
  if (!sound) return false;
  auto shared = std::make_shared<const MixerSound>(std::move(*sound));
  AudioLock lock(engine.sound.mixer.Device());
  MixerVoice& voice = engine.sound.mixer.Voice(slot);
  voice = MixerVoice{};
  voice.sound = std::move(shared);
  voice.gain = LevelToGain(AttenuationToLevel(engine.sound.buffers.slots[slot].attenuation));
  engine.sound.buffers.slots[slot].exists = true;
  return true;
}

void StartSoundBuffer(Engine& engine, int slot, bool loop) {
  SoundBufferTable& table = engine.sound.buffers;
  const SoundSettings& settings = engine.sound.settings;
  AudioLock lock(engine.sound.mixer.Device());
  MixerVoice& voice = engine.sound.mixer.Voice(slot);
  // An end flag left from an earlier run would finish this one at once.
  voice.ended = false;
  table.slots[slot].loop = loop;
  table.slots[slot].playing = true;
  if (slot == SoundBufferTable::kVoiceSlot)
    SetSoundBufferLevel(engine, slot, settings.voiceAttenuation);
  else if (slot < SoundBufferTable::kIntroSlot)
    SetSoundBufferLevel(engine, slot, settings.effectAttenuation);
  if (!table.slots[slot].exists) return;
  voice.loop = loop;
  voice.running = true;
}

// The slots are shared with the audio thread: every change happens under the lock.
void StopSoundBuffer(Engine& engine, int slot) {
  // playing is cleared even for an empty slot, since StartSoundBuffer sets it without a sound too.
  AudioLock lock(engine.sound.mixer.Device());
  SoundSlot& entry = engine.sound.buffers.slots[slot];
  entry.playing = false;
  if (!entry.exists) return;
  entry.exists = false;
  engine.sound.mixer.Voice(slot) = MixerVoice{};
}

void SetSoundBufferLevel(Engine& engine, int slot, int attenuation) {
  AudioLock lock(engine.sound.mixer.Device());
  SoundSlot& entry = engine.sound.buffers.slots[slot];
  // Remembered for an empty slot as well; LoadSoundBuffer gives it to the next sound.
  entry.attenuation = attenuation;
  if (!entry.exists) return;
  engine.sound.mixer.Voice(slot).gain = LevelToGain(AttenuationToLevel(attenuation));
}

// The flag is handed out once, so a caller that gets true must stop the slot, or later polls would
// take it for still playing.
bool TakeSoundBufferEnd(Engine& engine, int slot) {
  AudioLock lock(engine.sound.mixer.Device());
  MixerVoice& voice = engine.sound.mixer.Voice(slot);
  const bool ended = voice.ended;
  voice.ended = false;
  return ended;
}

bool IsSoundBufferPlaying(Engine& engine, int slot) {
  AudioLock lock(engine.sound.mixer.Device());
  const SoundBufferTable& table = engine.sound.buffers;
  const SoundSlot& entry = table.slots[slot];
  if (!table.initialised || !entry.playing || entry.loop) return false;
  // A slot started without a sound never signals; it counts as ended.
  if (entry.exists && !TakeSoundBufferEnd(engine, slot)) return true;
  StopSoundBuffer(engine, slot);
  return false;
}

}  // namespace korv
