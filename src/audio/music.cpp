// The music channel (Ogg player library channel 99, or the media route into the mixer), loop
// music on sound slots 50 and 51, and the music level.
#include <memory>

#include "audio/channel_support.h"
#include "audio/channels.h"
#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "audio/sound_decode.h"
#include "audio/sound_libraries.h"
#include "core/engine.h"
#include "platform/media_decode.h"
#include "platform/pcm_stream.h"

namespace korv {
namespace {

// The fades and SetMusicAttenuation both set the level through here. SetMusicAttenuation already
// holds the device lock at that point, so one thread must be able to take the lock twice.
void SetMediaMusicLevel(Engine& engine, int attenuation) {
  AudioLock lock(engine.sound.mixer.Device());
  engine.sound.mixer.Voice(Mixer::kMusicVoice).gain = LevelToGain(MediaLevel(attenuation));
}

// Goes to the player library's own channel instead of a mixer voice, so no device lock is taken
// here.
void SetLibraryMusicLevel(Engine& engine, int attenuation) {
  const OggPlayerLibrary& player = engine.sound.libraries.player;
  if (player.volume != nullptr)
    player.volume(kMusicLibraryChannel, AttenuationToLevel(attenuation));
}

// The attenuation a start or fade-in ends at. With musicIsVoice set it follows the voice setting,
// and SetMusicAttenuation then leaves the saved music setting alone.
int StartAttenuation(const Engine& engine) {
  return engine.sound.musicIsVoice ? engine.sound.settings.voiceAttenuation
                                   : engine.sound.settings.musicAttenuation;
}

bool PlayOnLibrary(Engine& engine, bool loop) {
  Channels& sound = engine.sound;
  const OggPlayerLibrary& player = sound.libraries.player;
  sound.musicRoute = MusicRoute::kLibrary;
  const int target = StartAttenuation(engine);
  const bool fadeIn = sound.fadeInMs > 0;
  // Set before play, so that the first samples do not sound at the channel's former level. A
  // fade-in starts from 100, which AttenuationToLevel turns into silence.
  SetLibraryMusicLevel(engine, fadeIn ? 100 : target);
  if (player.play != nullptr) player.play(kMusicLibraryChannel, loop ? 1 : 0);
  if (fadeIn)
    RunFade(engine, 100, target, sound.fadeInMs, 0,
            [&](int attenuation) { SetLibraryMusicLevel(engine, attenuation); });
  return true;
}

// Plays through a stream in the mixer's music voice. A file that cannot be located leaves the
// route at kNone, so a later StopMusic has nothing to close or record.
void PlayOnMedia(Engine& engine, std::string_view name, bool loop) {
  Channels& sound = engine.sound;
  auto located = LocateSound(engine, name, SoundUse::kOther);
  if (!located) return;
  if (located->temporary) sound.musicTemporary = located->path;
  // Set before the device is tried: without a device the music still counts as started, and
  // StopMusic later deletes its temporary file and records the stop.
  sound.musicRoute = MusicRoute::kMedia;
  sound.musicLoop = loop;
  if (!InitSoundDevice(engine)) {
    RecordSoundStart(engine, "music", name, loop);
    return;
  }
  // MIDI files through the synthesiser, everything else through the media decoder.
  const std::string kind = SoundFileKind(name);
  const bool midi = kind == "mid" || kind == "midi" || kind == "rmi";
  std::shared_ptr<PcmStream> stream =
      midi ? OpenMidiStream(located->path) : OpenMediaStream(located->path);
  // The name's ending only decides which decoder tries first; a file with a misleading ending
  // still gets the other one.
  if (!stream) stream = midi ? OpenMediaStream(located->path) : OpenMidiStream(located->path);
  if (!stream) {
    RecordSoundUnreadable(engine, "music", name);
    // The start was not recorded, so the route goes back to kNone and StopMusic records no stop
    // for it.
    sound.musicRoute = MusicRoute::kNone;
    sound.musicLoop = false;
    DeleteTemporary(sound.musicTemporary);
    return;
  }
  RecordSoundStart(engine, "music", name, loop);
  const int target = StartAttenuation(engine);
  const bool fadeIn = sound.fadeInMs > 0;
  {
    // The fill mixes any running voice under this lock, so it meets either the old voice or the
    // complete new one. The fresh MixerVoice drops the former stream and its end flag. The scope
    // closes before the fade, whose steps take the lock themselves and leave the fill free to run
    // in between.
    AudioLock lock(sound.mixer.Device());
    MixerVoice& voice = sound.mixer.Voice(Mixer::kMusicVoice);
    voice = MixerVoice{};
    voice.stream = std::move(stream);
    voice.loop = loop;
    voice.gain = LevelToGain(MediaLevel(fadeIn ? 100 : target));
    voice.running = true;
  }
  if (fadeIn)
    RunFade(engine, 100, target, sound.fadeInMs, 0,
            [&](int attenuation) { SetMediaMusicLevel(engine, attenuation); });
}

}  // namespace

// Stops the current music first, with its fade-out, so an empty name simply means stop. The Ogg
// player library gets the first try and the mixer the second. StopMusic clears musicName before
// name is read, so name must not be a view of that string.
void PlayMusic(Engine& engine, std::string_view name, bool loop) {
  Channels& sound = engine.sound;
  StopMusic(engine);
  sound.musicLoop = false;
  if (name.empty()) return;
  sound.musicName = std::string(name);
  LoadSoundLibraries(engine);
  if (OpenOnOggPlayer(engine, kMusicLibraryChannel, name)) {
    RecordSoundStart(engine, "music", name, loop);
    PlayOnLibrary(engine, loop);
    return;
  }
  PlayOnMedia(engine, name, loop);
}

// Fades out from the current music attenuation to 100, closes the route that is in use and returns
// to kNone. With no route set it only clears the name, so repeated calls do no harm.
void StopMusic(Engine& engine) {
  Channels& sound = engine.sound;
  const int from = sound.settings.musicAttenuation;
  if (sound.musicRoute == MusicRoute::kLibrary) {
    if (sound.fadeOutMs > 0)
      RunFade(engine, from, 100, sound.fadeOutMs, 0,
              [&](int attenuation) { SetLibraryMusicLevel(engine, attenuation); });
    const OggPlayerLibrary& player = sound.libraries.player;
    if (player.close != nullptr) player.close(kMusicLibraryChannel);
    RecordSoundStop(engine, "music");
  } else if (sound.musicRoute == MusicRoute::kMedia) {
    bool running;
    {
      // The fill clears running when the stream ends, hence the lock. Music that has played out,
      // or that had no device, is not faded.
      AudioLock lock(sound.mixer.Device());
      running = sound.mixer.Voice(Mixer::kMusicVoice).running;
    }
    if (running && sound.fadeOutMs > 0 && !sound.musicIsVoice)
      RunFade(engine, from, 100, sound.fadeOutMs, 0,
              [&](int attenuation) { SetMediaMusicLevel(engine, attenuation); });
    {
      AudioLock lock(sound.mixer.Device());
      // Releases the stream before its temporary file is deleted below.
      sound.mixer.Voice(Mixer::kMusicVoice) = MixerVoice{};
    }
    DeleteTemporary(sound.musicTemporary);
    RecordSoundStop(engine, "music");
  }
  sound.musicRoute = MusicRoute::kNone;
  sound.musicName.clear();
}

// Outside the library route all mixer targets get the level, whichever is sounding; an idle loop
// slot keeps it for its next load.
void SetMusicAttenuation(Engine& engine, int attenuation) {
  Channels& sound = engine.sound;
  AudioLock lock(sound.mixer.Device());
  if (sound.musicRoute == MusicRoute::kLibrary) {
    SetLibraryMusicLevel(engine, attenuation);
  } else {
    SetSoundBufferLevel(engine, SoundBufferTable::kIntroSlot, attenuation);
    SetSoundBufferLevel(engine, SoundBufferTable::kLoopSlot, attenuation);
    SetMediaMusicLevel(engine, attenuation);
    // A playing movie's sound follows the music.
    sound.mixer.Voice(Mixer::kMovieVoice).gain = LevelToGain(MediaLevel(attenuation));
  }
  // Duck reads this value back as the current level: with a saved attenuation of 20 it sets 22,
  // then 24 and so on to 60, and later returns to the saved 20.
  if (!sound.musicIsVoice) sound.settings.musicAttenuation = attenuation;
}

namespace {

// Both parts stopped and released, their temporary files gone.
void ReleaseLoopMusic(Engine& engine) {
  Channels& sound = engine.sound;
  StopSoundBuffer(engine, SoundBufferTable::kIntroSlot);
  StopSoundBuffer(engine, SoundBufferTable::kLoopSlot);
  DeleteTemporary(sound.loopIntroTemporary);
  DeleteTemporary(sound.loopPartTemporary);
  sound.loopIntroName.clear();
  sound.loopPartName.clear();
}

}  // namespace

// Loads both parts up front but starts only the intro. The audio thread's SwitchLoopMusic starts
// slot 51 when the intro has ended, so the change needs no decoding at that moment.
void PlayLoopMusic(Engine& engine, std::string_view intro, std::string_view loop) {
  Channels& sound = engine.sound;
  StopLoopMusic(engine);
  if (intro.empty()) return;
  sound.loopIntroName = std::string(intro);
  sound.loopPartName = std::string(loop);
  LoadSoundLibraries(engine);  // Ogg parts need the decoder module
  auto introFile = LocateSound(engine, intro, SoundUse::kOther);
  if (!introFile) return;
  if (introFile->temporary) sound.loopIntroTemporary = introFile->path;
  auto loopFile = LocateSound(engine, loop, SoundUse::kOther);
  if (!loopFile) return;
  if (loopFile->temporary) sound.loopPartTemporary = loopFile->path;
  const bool device = InitSoundDevice(engine);
  const bool introLoaded = LoadSoundBuffer(engine, SoundBufferTable::kIntroSlot, introFile->path);
  const bool loopLoaded = LoadSoundBuffer(engine, SoundBufferTable::kLoopSlot, loopFile->path);
  // Without a device both loads fail as well, but that is no fault of the files: the loop music
  // then counts as started, in silence.
  if (device && (!introLoaded || !loopLoaded)) {
    if (!introLoaded) RecordSoundUnreadable(engine, "50", intro);
    if (!loopLoaded) RecordSoundUnreadable(engine, "51", loop);
    ReleaseLoopMusic(engine);
    return;
  }
  {
    // StartSoundBuffer leaves the levels of slots 50 and 51 alone, so they are set here. State 1
    // tells the audio thread to watch for the intro's end and is set under the same lock as the
    // start.
    AudioLock lock(sound.mixer.Device());
    const int attenuation = sound.settings.musicAttenuation;
    SetSoundBufferLevel(engine, SoundBufferTable::kIntroSlot, attenuation);
    SetSoundBufferLevel(engine, SoundBufferTable::kLoopSlot, attenuation);
    StartSoundBuffer(engine, SoundBufferTable::kIntroSlot, false);
    sound.loopMusicState = 1;
  }
  RecordSoundStart(engine, "50", intro, false);
  RecordSoundStart(engine, "51", loop, true);
  StartAudioThread(engine);
}

void StopLoopMusic(Engine& engine) {
  Channels& sound = engine.sound;
  int playing;
  {
    // Off first, so that the audio thread does not switch parts under the fade.
    AudioLock lock(sound.mixer.Device());
    playing = sound.loopMusicState;
    sound.loopMusicState = 0;
  }
  if (playing == 0) return;
  if (sound.fadeOutMs > 0) {
    // State 1 means the intro is sounding, state 2 the loop part; only that slot needs the fade.
    const int slot = playing == 1 ? SoundBufferTable::kIntroSlot : SoundBufferTable::kLoopSlot;
    RunFade(engine, sound.settings.musicAttenuation, 100, sound.fadeOutMs, 2,
            [&](int attenuation) { SetSoundBufferLevel(engine, slot, attenuation); });
    // The buffers keep the music level for the next loop music.
    SetSoundBufferLevel(engine, slot, sound.settings.musicAttenuation);
  }
  ReleaseLoopMusic(engine);
  RecordSoundStop(engine, "50");
  RecordSoundStop(engine, "51");
}

}  // namespace korv
