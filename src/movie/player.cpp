/*
 * Runs one movie held in a MoviePlayer, from opening its decoder to deleting its temporary file.
 * StartPlayer opens the decoder, puts its sound on the player's mixer voice and asks for a first
 * picture; after that UpdatePlayer fetches whatever picture is due at ClockMs and reports the end.
 * WaitForPlayer makes those updates itself, between window messages, until something ends the
 * wait. The time follows the sound while its voice runs, then carries on from the platform's
 * clock, so pausing, rewinding and ending must keep soundClock, startMs and the voice in step.
 */
#include "movie/player.h"

#include <algorithm>
#include <cstring>

#include "audio/channel_support.h"
#include "audio/mixer.h"
#include "audio/sound_buffers.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/present.h"
#include "platform/movie_decoder.h"

namespace korv {
namespace {

// Begins a wait for the player when clicks count (the headless backend then feeds input
// and writes a frame); a movie that only plays out waits for nobody.
class ClickWait {
 public:
  ClickWait(Window& window, bool on) : window_(window), on_(on) {
    if (on_) window_.BeginPlayerWait();
  }
  // WaitForPlayer returns from several places; the destructor ends the wait on each of them.
  ~ClickWait() {
    if (on_) window_.EndPlayerWait();
  }
  ClickWait(const ClickWait&) = delete;
  ClickWait& operator=(const ClickWait&) = delete;

 private:
  Window& window_;
  bool on_;
};

std::uint32_t Now(Engine& engine) { return engine.platform.clock.NowMs(); }

// The movie's time: the sound the mixer has taken while the sound plays, the platform's
// clock otherwise (and from where the sound ran out).
std::int64_t ClockMs(Engine& engine, MoviePlayer& player) {
  if (player.soundClock) {
    Channels& sound = engine.sound;
    AudioLock lock(sound.mixer.Device());  // headless: mixes up to the virtual time
    // Position and running flag are read under one lock, so the mixer cannot move on between them.
    const std::int64_t position = player.decoder->SoundPositionMs();
    if (sound.mixer.Voice(player.voice).running) return position;
    player.soundClock = false;
    // Sets the start back so that time goes on without a jump: at clock 10000 with the sound at
    // 4000, the start becomes 6000 and the difference below is 4000 again.
    player.startMs = Now(engine) - static_cast<std::uint32_t>(position);
  }
  return static_cast<std::int32_t>(Now(engine) - player.startMs);
}

void StartSound(Engine& engine, MoviePlayer& player, bool atMusicLevel) {
  Channels& sound = engine.sound;
  player.soundClock = false;
  if (!player.decoder->HasSound()) return;
  AudioLock lock(sound.mixer.Device());
  MixerVoice& voice = sound.mixer.Voice(player.voice);
  // A fresh voice drops whatever the last movie left in it, its gain included.
  voice = MixerVoice{};
  voice.stream = player.decoder->Sound();
  voice.gain = atMusicLevel ? LevelToGain(MediaLevel(sound.settings.musicAttenuation)) : voice.gain;
  voice.running = true;
  player.soundClock = true;
}

}  // namespace

bool StartPlayer(Engine& engine, MoviePlayer& player, const LocatedSound& file,
                 std::string_view name, const Rect& rect, bool atMusicLevel) {
  const bool withSound = InitSoundDevice(engine);
  player.decoder = MovieDecoder::Open(file.path, rect.Width(), rect.Height(), withSound);
  if (!player.decoder) {
    // The player has not taken the file over yet, so ReleasePlayer would not delete it.
    DeleteTemporary(file);
    return false;
  }
  player.name = std::string(name);
  player.temporary = file.temporary ? file.path : std::filesystem::path();
  player.rect = rect;
  player.picture.clear();
  player.pictureWidth = player.pictureHeight = 0;
  player.hidden = false;
  engine.platform.transcript.Record("movie", name);
  StartSound(engine, player, atMusicLevel);
  player.startMs = Now(engine);
  UpdatePlayer(engine, player);
  return true;
}

bool UpdatePlayer(Engine& engine, MoviePlayer& player) {
  // A hidden player must not reach ClockMs: its voice was stopped by PausePlayer, which would be
  // taken for the end of the sound.
  if (!player.decoder || player.hidden) return false;
  const std::int64_t now = ClockMs(engine, player);
  // The shown picture's buffer goes back to the decoder to be filled again.
  MoviePicture picture;
  picture.pixels = std::move(player.picture);
  const bool taken = player.decoder->TakePicture(now, picture);
  player.picture = std::move(picture.pixels);
  if (taken) {
    player.pictureWidth = picture.width;
    player.pictureHeight = picture.height;
    PresentShownAgain(engine, player.rect);
  }
  // Both must be over: a sound longer than the pictures keeps the movie going. ClockMs above has
  // just brought soundClock up to date.
  return !player.soundClock && player.decoder->PicturesEnded(now);
}

bool RewindPlayer(Engine& engine, MoviePlayer& player) {
  if (!player.decoder || !player.decoder->Rewind()) return false;
  // StartSound replaces the voice, so the gain is kept here and put back; a movie started at the
  // music level loops at that level.
  const float gain = engine.sound.mixer.Voice(player.voice).gain;
  StartSound(engine, player, false);
  {
    AudioLock lock(engine.sound.mixer.Device());
    engine.sound.mixer.Voice(player.voice).gain = gain;
  }
  player.startMs = Now(engine);
  return true;
}

PlayerEnd WaitForPlayer(Engine& engine, MoviePlayer& player, bool click, bool loop) {
  Window& window = engine.platform.window;
  Waits& waits = engine.waits;
  // A click from before the movie cannot end it at its first picture.
  window.DiscardPendingEvents(EventType::kLeftUp);
  waits.leftClick = false;
  ClickWait wait(window, click);
  for (;;) {
    window.PumpOneMessage(PumpSleep::kFiveMs);
    // Tested right after the pump, since a handled event may have released the player.
    if (!player.decoder) return PlayerEnd::kStopped;
    if (click && waits.leftClick) return PlayerEnd::kClicked;
    if (waits.resetPending) return PlayerEnd::kReset;
    AnimationTick(engine);
    if (!UpdatePlayer(engine, player)) continue;
    if (!loop || !RewindPlayer(engine, player)) return PlayerEnd::kEnded;
  }
}

void ReleasePlayer(Engine& engine, MoviePlayer& player, bool clicked) {
  if (!player.decoder) return;
  {
    // The voice lets go of the decoder's stream before the decoder goes, and the decoder goes
    // before its file is deleted.
    AudioLock lock(engine.sound.mixer.Device());
    engine.sound.mixer.Voice(player.voice) = MixerVoice{};
  }
  player.decoder.reset();
  DeleteTemporary(player.temporary);
  player.picture.clear();
  player.picture.shrink_to_fit();
  player.soundClock = false;
  engine.platform.transcript.Record("movie-end", clicked ? player.name + " click" : player.name);
  PresentShownAgain(engine, player.rect);
}

void PausePlayer(Engine& engine, MoviePlayer& player) {
  if (!player.decoder || player.hidden) return;
  player.hidden = true;
  player.pausedMs = Now(engine);
  {
    AudioLock lock(engine.sound.mixer.Device());
    engine.sound.mixer.Voice(player.voice).running = false;
  }
  PresentShownAgain(engine, player.rect);
}

void ResumePlayer(Engine& engine, MoviePlayer& player) {
  if (!player.decoder || !player.hidden) return;
  player.hidden = false;
  // Leaves the pause out of the clock: start 1000, paused at 5000, resumed at 8000 gives start
  // 4000, and the movie is still at 4000.
  player.startMs += Now(engine) - player.pausedMs;
  if (player.soundClock) {
    AudioLock lock(engine.sound.mixer.Device());
    engine.sound.mixer.Voice(player.voice).running = true;
  }
  PresentShownAgain(engine, player.rect);
}

}  // namespace korv
