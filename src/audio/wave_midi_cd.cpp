// The wave channel, MIDI and CD audio: mixer voices of their own. CD track n is the file
// cd/trackNN (ogg, flac, mp3 or wav) in the game folder; no drive is used.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "audio/channel_support.h"
#include "audio/channels.h"
#include "audio/sound_buffers.h"
#include "audio/sound_decode.h"
#include "core/engine.h"
#include "platform/files.h"
#include "platform/media_decode.h"
#include "platform/pcm_stream.h"

namespace korv {
namespace {

constexpr int kMaxCdTracks = 99;
// The order is the preference: a track that exists as both ogg and mp3 plays the ogg.
constexpr const char* kCdTrackKinds[] = {"ogg", "flac", "mp3", "wav"};

// Puts a sound on one of the channel voices at full level; false when it could not start.
bool StartVoice(Engine& engine, int index, std::shared_ptr<const MixerSound> sound,
                std::shared_ptr<PcmStream> stream, bool loop, float gain) {
  MixerVoice old;  // let go after the lock (a MIDI synthesizer takes milliseconds to delete)
  // Locals are destroyed in reverse order, so the lock has to be declared after old to be released
  // before old's sound or stream is freed.
  AudioLock lock(engine.sound.mixer.Device());
  MixerVoice& voice = engine.sound.mixer.Voice(index);
  // The whole voice is replaced, so a field not set below starts from its default and nothing of
  // the previous sound carries over.
  old = std::exchange(voice, MixerVoice{});
  voice.sound = std::move(sound);
  voice.stream = std::move(stream);
  voice.loop = loop;
  voice.gain = gain;
  // With neither a sound nor a stream the voice stays idle and the caller gets false.
  voice.running = voice.sound != nullptr || voice.stream != nullptr;
  return voice.running;
}

// True when the voice held something.
bool ClearVoice(Engine& engine, int index) {
  MixerVoice old;  // let go after the lock, as above
  AudioLock lock(engine.sound.mixer.Device());
  MixerVoice& voice = engine.sound.mixer.Voice(index);
  const bool held = voice.sound != nullptr || voice.stream != nullptr;
  old = std::exchange(voice, MixerVoice{});
  return held;
}

bool VoiceRunning(Engine& engine, int index) {
  AudioLock lock(engine.sound.mixer.Device());
  return engine.sound.mixer.Voice(index).running;
}

// Track 7 is looked up as cd\track07.ogg, then with the other kinds in turn; the first file found
// wins.
std::optional<std::filesystem::path> CdTrackFile(Engine& engine, int track) {
  char base[16];
  std::snprintf(base, sizeof base, "cd\\track%02d.", track);
  for (const char* kind : kCdTrackKinds)
    if (auto path = engine.platform.files.Find(std::string(base) + kind)) return path;
  return std::nullopt;
}

// The disc's length: the highest track that has a file.
int CountCdTracks(Engine& engine) {
  // Counting down makes gaps harmless: with files for tracks 2 and 5 only, the disc has 5 tracks.
  // An empty folder costs 99 * 4 = 396 lookups.
  for (int track = kMaxCdTracks; track >= 1; --track)
    if (CdTrackFile(engine, track)) return track;
  return 0;
}

// The stored volume has no upper bound, so it is limited here: 65535 and more give 1.0, 0 gives
// silence.
float CdGain(const Engine& engine) {
  return static_cast<float>(std::clamp(engine.sound.cdVolume, 0, 65535)) / 65535.0f;
}

// Plays sound.cdTrack with sound.cdLoop, so both must be set before the call. It does not stop
// anything itself; PlayCdTrack and PollCdLoop do that first.
void StartCdTrack(Engine& engine) {
  Channels& sound = engine.sound;
  const int tracks = CountCdTracks(engine);
  if (tracks <= 1) return;  // a one-track disc holds data only
  // A number past the end plays the last track, but cdTrack keeps the number asked for: track 12
  // of a 5-track disc plays 5, and asking for 12 again still matches in PlayCdTrack.
  const int track = std::min(sound.cdTrack, tracks);
  const auto file = CdTrackFile(engine, track);
  // Recorded before the file and the device are checked, so a start is noted even when a gap in
  // the tracks or a missing output leaves it silent.
  RecordSoundStart(engine, "cd", "*" + std::to_string(track), sound.cdLoop);
  if (!file || !InitSoundDevice(engine)) return;
  // The CD channel loops by replaying after it stopped (the housekeeping tick), not here.
  if (std::shared_ptr<PcmStream> stream = OpenMediaStream(*file))
    StartVoice(engine, Mixer::kCdVoice, nullptr, std::move(stream), false, CdGain(engine));
}

// Changes both the stored volume and the voice's gain. The stored one is what StartCdTrack uses
// for the next track, since StartVoice replaces the voice and its gain.
void SetCdLevel(Engine& engine, int volume) {
  engine.sound.cdVolume = std::max(volume, 0);
  AudioLock lock(engine.sound.mixer.Device());
  engine.sound.mixer.Voice(Mixer::kCdVoice).gain = CdGain(engine);
}

}  // namespace

void PlayWave(Engine& engine, std::string_view name, bool loop) {
  Channels& sound = engine.sound;
  // The old wave stops before anything else is checked, so an empty name works as a stop, and a
  // name that cannot be found leaves the channel silent.
  StopWave(engine);
  if (name.empty() || WavesSuppressed(engine)) return;
  auto located = LocateSound(engine, name, SoundUse::kOther);
  if (!located) return;
  located = ConvertSound(engine, *located, name, {"wav"}, "Korvtmp.wav", SoundUse::kOther, true);
  if (!located) return;
  // Remembered so that StopWave, or the failure path below, can delete the converted file.
  if (located->temporary) sound.waveTemporary = located->path;
  sound.waveName = std::string(name);
  sound.waveLoop = loop;
  // Without an output device the name, the loop flag and the recorded start are the same as if the
  // wave were heard.
  if (!InitSoundDevice(engine)) {
    RecordSoundStart(engine, "wave", name, loop);
    return;
  }
  // The file is decoded whole before StartVoice takes the audio lock, so a long file does not hold
  // that lock while it is read.
  auto decoded = DecodeAnySoundFile(located->path);
  if (!decoded) {
    RecordSoundUnreadable(engine, "wave", name);
    sound.waveLoop = false;
    DeleteTemporary(sound.waveTemporary);
    return;
  }
  RecordSoundStart(engine, "wave", name, loop);
  StartVoice(engine, Mixer::kWaveVoice, std::make_shared<const MixerSound>(std::move(*decoded)),
             nullptr, loop, 1.0f);
}

// A stop is recorded only if the voice held something or a temporary file was left, so PlayWave's
// call on an idle channel records nothing.
void StopWave(Engine& engine) {
  Channels& sound = engine.sound;
  sound.waveLoop = false;
  if (ClearVoice(engine, Mixer::kWaveVoice) || !sound.waveTemporary.empty())
    RecordSoundStop(engine, "wave");
  DeleteTemporary(sound.waveTemporary);
}

// A looping wave counts as not playing, because it has no end of its own to wait for.
bool IsWavePlaying(Engine& engine) {
  return !engine.sound.waveLoop && VoiceRunning(engine, Mixer::kWaveVoice);
}

void PlayMidi(Engine& engine, std::string_view name, bool loop) {
  Channels& sound = engine.sound;
  StopMidi(engine);
  if (name.empty()) return;
  // Unlike the wave's name, this is stored before the file is looked up, so it changes even when
  // the file is not found.
  sound.midiName = std::string(name);
  auto located = LocateSound(engine, name, SoundUse::kOther);
  if (!located) return;
  located = ConvertSound(engine, *located, name, {"mid"}, "Korvtmp.mid", SoundUse::kOther);
  if (!located) return;
  if (located->temporary) sound.midiTemporary = located->path;
  sound.midiLoop = loop;
  if (!InitSoundDevice(engine)) {
    RecordSoundStart(engine, "midi", name, loop);
    return;
  }
  // MIDI is played from a stream, where a wave is decoded into memory first; the voice gets the
  // loop flag either way.
  std::shared_ptr<PcmStream> stream = OpenMidiStream(located->path);
  if (!stream) {
    RecordSoundUnreadable(engine, "midi", name);
    sound.midiLoop = false;
    DeleteTemporary(sound.midiTemporary);
    return;
  }
  RecordSoundStart(engine, "midi", name, loop);
  StartVoice(engine, Mixer::kMidiVoice, nullptr, std::move(stream), loop, 1.0f);
}

void StopMidi(Engine& engine) {
  Channels& sound = engine.sound;
  if (ClearVoice(engine, Mixer::kMidiVoice) || !sound.midiTemporary.empty())
    RecordSoundStop(engine, "midi");
  DeleteTemporary(sound.midiTemporary);
}

void PlayCdTrack(Engine& engine, int track, bool loop) {
  Channels& sound = engine.sound;
  if (sound.cdAudioOff) return;
  if (track == 0) {
    StopCd(engine);
    return;
  }
  // The same track already playing goes on undisturbed, and its loop flag stays as it was.
  if (track == sound.cdTrack && IsCdPlaying(engine)) return;
  // StopCd sets cdTrack to -1, so the new number has to be stored after it.
  StopCd(engine);
  sound.cdTrack = track;
  sound.cdLoop = loop;
  StartCdTrack(engine);
}

bool IsCdPlaying(Engine& engine) {
  return !engine.sound.cdAudioOff && VoiceRunning(engine, Mixer::kCdVoice);
}

// With a fade set and a track playing, this blocks until the fade and a further second are over;
// otherwise it stops at once.
void StopCd(Engine& engine) {
  Channels& sound = engine.sound;
  const bool fade = sound.cdFadeOutMs > 0 && !engine.startup.cdFadeOff && !sound.cdAudioOff &&
                    IsCdPlaying(engine);
  if (fade) {
    const int volume = sound.cdVolume;
    // A fade of 2000 ms takes 99 steps of 20 ms; from volume 65535 they go from 64879 down to 655.
    // Fades under 200 ms use steps of 1 ms.
    const int stepMs = std::max(sound.cdFadeOutMs / 100, 1);
    for (int k = 99; k >= 1 && !engine.host.quitting; --k) {
      SetCdLevel(engine, volume * k / 100);
      engine.platform.window.PumpOneMessage(PumpSleep::kNone);
      engine.platform.clock.SleepMs(stepMs);
    }
    // The voice is emptied before the volume is put back, or the track would be heard again at
    // full level.
    ClearVoice(engine, Mixer::kCdVoice);
    engine.platform.clock.SleepMs(1000);
    // The steps above overwrote cdVolume, so the volume from before the fade is restored for the
    // next track.
    SetCdLevel(engine, volume);
    RecordSoundStop(engine, "cd");
  } else if (ClearVoice(engine, Mixer::kCdVoice)) {
    RecordSoundStop(engine, "cd");
  }
  // A negative track means none is chosen, which also keeps PollCdLoop from replaying it.
  sound.cdTrack = -1;
}

// The CD's own loop: replayed once it has been stopped for ten ticks, without a fade.
void PollCdLoop(Engine& engine) {
  Channels& sound = engine.sound;
  if (sound.cdTrack < 0 || !sound.cdLoop || sound.cdAudioOff || IsCdPlaying(engine)) {
    sound.cdStoppedTicks = 0;
    return;
  }
  // Ten ticks in a row only count; the eleventh replays. A tick that finds the track playing sets
  // the count back to zero.
  if (++sound.cdStoppedTicks < 11) return;
  sound.cdStoppedTicks = 0;
  const int fadeOut = sound.cdFadeOutMs;
  sound.cdFadeOutMs = 0;
  const int track = sound.cdTrack;
  // The voice is emptied directly, since StopCd would record a stop and forget the track.
  ClearVoice(engine, Mixer::kCdVoice);
  sound.cdTrack = track;
  StartCdTrack(engine);
  sound.cdFadeOutMs = fadeOut;
}

void SetCdVolume(Engine& engine, int volume) { SetCdLevel(engine, volume); }

}  // namespace korv
