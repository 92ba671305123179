// The sound commands: each reads its arguments and calls the channel operations.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/audio_commands.h"
#include "audio/channels.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/setting_args.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {

// Also the definition-block volume settings.
void cmd_voicevol(Engine& engine) {
  engine.sound.settings.voiceAttenuation = ReadAttenuation(engine);
  // Storing alone would leave a voice that is already playing at its old level.
  ApplyVoiceAttenuation(engine);
}

void cmd_sevol(Engine& engine) {
  engine.sound.settings.effectAttenuation = ReadAttenuation(engine);
  // Reaches channels 1 to 49 at once and so replaces levels set earlier by chvol.
  ApplyEffectAttenuation(engine);
}

namespace {

// Writes a script variable for the get commands. ApplyLimits has to follow the assignment, since
// it works on the stored variables and not on the value passed in.
void Store(Engine& engine, int variable, std::int32_t value) {
  engine.vars.num[variable] = value;
  ApplyLimits(engine.vars);
}

// Channel numbers outside 0 … 49 have no channel: such a command does nothing.
bool ReadChannel(Engine& engine, int& channel) {
  // The argument is evaluated whatever its value, so the script position moves on even for a bad
  // channel: 49 is accepted, while 50 and -1 print the message and give false. Callers with
  // further arguments must still read them before they give up.
  const std::int32_t number = EvalNumber(engine);
  channel = static_cast<int>(number);
  if (number >= 0 && number < kSoundChannels) return true;
  std::fprintf(stderr, "korv: sound channel %d does not exist; command ignored\n",
               static_cast<int>(number));
  return false;
}

// The name is evaluated before musicSave changes, and musicSave is set before playback begins.
// Looping and saving are independent choices here.
void PlayMusicCommand(Engine& engine, bool loop, bool save) {
  const std::string name = EvalString(engine);
  engine.sound.musicSave = save;
  PlayMusic(engine, name, loop);
}

// The three starters differ only in their flags: bgm loops and is saved, bgmonce does neither, and
// bgmsave plays once but is saved.
void cmd_bgm(Engine& engine) { PlayMusicCommand(engine, true, true); }
void cmd_bgmonce(Engine& engine) { PlayMusicCommand(engine, false, false); }
void cmd_bgmsave(Engine& engine) { PlayMusicCommand(engine, false, true); }
void cmd_bgmstop(Engine& engine) { StopMusic(engine); }
// Only stores the time in milliseconds; nothing that is playing changes here. The same holds for
// the fade-out time.
void cmd_bgmfadein(Engine& engine) { engine.sound.fadeInMs = EvalNumber(engine); }
void cmd_bgmfadeout(Engine& engine) { engine.sound.fadeOutMs = EvalNumber(engine); }

void cmd_bgmvol(Engine& engine) {
  const int attenuation = ReadAttenuation(engine);
  SetMusicAttenuation(engine, attenuation);
  // Ducking returns the music to this value, so it must follow the new level; otherwise the end of
  // a duck would bring back the old volume.
  engine.sound.savedMusicAttenuation = attenuation;
}

void cmd_getbgmvol(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetbgmvol);
  // Scripts count volume upwards while the engine keeps attenuation: an attenuation of 30 is
  // reported as 70.
  Store(engine, variable, 100 - engine.sound.settings.musicAttenuation);
}

// Both names are read, with the comma between them, before any state changes. Loop music is always
// marked for saving.
void cmd_loopbgm(Engine& engine) {
  const std::string intro = EvalString(engine);
  ExpectComma(engine);
  const std::string loop = EvalString(engine);
  engine.sound.musicSave = true;
  PlayLoopMusic(engine, intro, loop);
}

void cmd_loopbgmstop(Engine& engine) { StopLoopMusic(engine); }

// A leading star selects a CD track: "*3" plays track 3, and a star with no digits gives track 0
// because atoi finds no number. Other names, the empty one included, go to MIDI.
void PlayCommand(Engine& engine, bool loop) {
  const std::string name = EvalString(engine);
  if (!name.empty() && name[0] == '*')
    PlayCdTrack(engine, std::atoi(name.c_str() + 1), loop);
  else
    PlayMidi(engine, name, loop);
}

void cmd_play(Engine& engine) { PlayCommand(engine, true); }
void cmd_playonce(Engine& engine) { PlayCommand(engine, false); }

// The play command may have started either a CD track or a MIDI file, so both are stopped without
// asking which.
void cmd_playstop(Engine& engine) {
  StopCd(engine);
  StopMidi(engine);
}

// Stops CD, MIDI, wave and music. No sound channel is touched here, so voices and effects keep
// playing.
void cmd_stop(Engine& engine) {
  StopCd(engine);
  StopMidi(engine);
  StopWave(engine);
  StopMusic(engine);
}

void cmd_wave(Engine& engine) {
  const std::string name = EvalString(engine);
  // Clears the mark left by the v shorthand, so that a left click does not stop a wave the script
  // started itself.
  engine.sound.waveIsVoice = false;
  PlayWave(engine, name, false);
}

void cmd_waveloop(Engine& engine) {
  const std::string name = EvalString(engine);
  engine.sound.waveIsVoice = false;
  PlayWave(engine, name, true);
}

void cmd_wavestop(Engine& engine) { StopWave(engine); }

// The comma and the name are read even when the channel does not exist. Returning early would
// leave them in the script to be taken for the next command.
void EffectCommand(Engine& engine, bool loop) {
  int channel = 0;
  const bool exists = ReadChannel(engine, channel);
  ExpectComma(engine);
  const std::string name = EvalString(engine);
  if (exists) PlayEffect(engine, channel, name, loop);
}

void cmd_dwave(Engine& engine) { EffectCommand(engine, false); }

void cmd_dwaveloop(Engine& engine) {
  // This mark belongs to the wave channel, not to the sound channels: after dwaveloop a click no
  // longer stops a wave that the v shorthand began.
  engine.sound.waveIsVoice = false;
  EffectCommand(engine, true);
}

// Prepares a channel without starting it; dwaveplay or dwaveplayloop then starts it by number
// alone.
void cmd_dwaveload(Engine& engine) {
  int channel = 0;
  const bool exists = ReadChannel(engine, channel);
  ExpectComma(engine);
  const std::string name = EvalString(engine);
  if (exists) LoadEffect(engine, channel, name);
}

// With no further argument to read, a bad channel can end the command at once.
void cmd_dwaveplay(Engine& engine) {
  int channel = 0;
  if (ReadChannel(engine, channel)) StartEffect(engine, channel, false);
}

void cmd_dwaveplayloop(Engine& engine) {
  int channel = 0;
  if (ReadChannel(engine, channel)) StartEffect(engine, channel, true);
}

void cmd_dwavestop(Engine& engine) {
  int channel = 0;
  if (ReadChannel(engine, channel)) StopEffect(engine, channel);
}

void cmd_chvol(Engine& engine) {
  int channel = 0;
  const bool exists = ReadChannel(engine, channel);
  ExpectComma(engine);
  const std::int32_t volume = EvalNumber(engine);
  if (!exists) return;
  // The volume -1 is a stop request rather than a level. Other values are turned round into
  // attenuation, so 80 becomes 20, and they affect this channel only, not the shared effect
  // setting.
  if (volume == -1)
    StopEffect(engine, channel);
  else
    SetChannelAttenuation(engine, channel, 100 - volume);
}

void cmd_getvoicevol(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetvoicevol);
  Store(engine, variable, 100 - engine.sound.settings.voiceAttenuation);
}

void cmd_getsevol(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetsevol);
  Store(engine, variable, 100 - engine.sound.settings.effectAttenuation);
}

void cmd_cdfadeout(Engine& engine) { engine.sound.cdFadeOutMs = EvalNumber(engine); }

void cmd_getcdvol(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetcdvol);
  // Unlike the other volume queries this gives the CD control's own 0 to 65535 value, with no
  // conversion to a scale of 100.
  Store(engine, variable, engine.sound.cdVolume);
}

void cmd_setcdvol(Engine& engine) { SetCdVolume(engine, EvalNumber(engine)); }
// Only remembers the volume; restorecdvol applies it later. The value -1 means that none is
// remembered, so setting -1 has the same effect as resetcdrestorevol.
void cmd_setcdrestorevol(Engine& engine) { engine.sound.cdRestoreVolume = EvalNumber(engine); }
void cmd_resetcdrestorevol(Engine& engine) { engine.sound.cdRestoreVolume = -1; }

void cmd_restorecdvol(Engine& engine) {
  if (engine.sound.cdRestoreVolume != -1) SetCdVolume(engine, engine.sound.cdRestoreVolume);
}

void cmd_bgmdownmode(Engine& engine) {
  // Any value other than zero counts as 1. Turning the mode off leaves the audio thread as it is,
  // since nothing here stops it.
  engine.sound.duckingMode = EvalNumber(engine) != 0 ? 1 : 0;
  if (engine.sound.duckingMode != 0) StartAudioThread(engine);
}

// Accepted and ignored; it reads no arguments.
void cmd_voltest(Engine&) {}

// The mp3 names share handlers with the bgm ones, but the plain forms differ: mp3 plays once like
// bgmonce, and mp3loop is the match for bgm. Names are sorted within each of the two groups but
// not across them, so a binary search over the whole table would miss entries.
constexpr CommandEntry kTable[] = {
    {"bgm", cmd_bgm},
    {"bgmdownmode", cmd_bgmdownmode},
    {"bgmfadein", cmd_bgmfadein},
    {"bgmfadeout", cmd_bgmfadeout},
    {"bgmonce", cmd_bgmonce},
    {"bgmsave", cmd_bgmsave},
    {"bgmstop", cmd_bgmstop},
    {"bgmvol", cmd_bgmvol},
    {"cdfadeout", cmd_cdfadeout},
    {"chvol", cmd_chvol},
    {"dwave", cmd_dwave},
    {"dwaveload", cmd_dwaveload},
    {"dwaveloop", cmd_dwaveloop},
    {"dwaveplay", cmd_dwaveplay},
    {"dwaveplayloop", cmd_dwaveplayloop},
    {"dwavestop", cmd_dwavestop},
    {"getbgmvol", cmd_getbgmvol},
    {"getcdvol", cmd_getcdvol},
    {"getmp3vol", cmd_getbgmvol},
    {"getsevol", cmd_getsevol},
    {"getvoicevol", cmd_getvoicevol},
    {"loopbgm", cmd_loopbgm},
    {"loopbgmstop", cmd_loopbgmstop},
    {"mp3", cmd_bgmonce},
    {"mp3fadein", cmd_bgmfadein},
    {"mp3fadeout", cmd_bgmfadeout},
    {"mp3loop", cmd_bgm},
    {"mp3save", cmd_bgmsave},
    {"mp3stop", cmd_bgmstop},
    {"mp3vol", cmd_bgmvol},
    {"play", cmd_play},
    {"playonce", cmd_playonce},
    {"playstop", cmd_playstop},
    {"resetcdrestorevol", cmd_resetcdrestorevol},
    {"restorecdvol", cmd_restorecdvol},
    {"setcdrestorevol", cmd_setcdrestorevol},
    {"setcdvol", cmd_setcdvol},
    {"sevol", cmd_sevol},
    {"stop", cmd_stop},
    {"voicevol", cmd_voicevol},
    {"voltest", cmd_voltest},
    {"wave", cmd_wave},
    {"waveloop", cmd_waveloop},
    {"wavestop", cmd_wavestop},
    // Definition-block settings
    {"defbgmvol", cmd_defbgmvol},
    {"defmp3vol", cmd_defmp3vol},
    {"defsevol", cmd_defsevol},
    {"defvoicevol", cmd_defvoicevol},
    {"dsound", cmd_dsound},
    {"mode_wave_demo", cmd_mode_wave_demo},
    {"nodv", cmd_nodv},
    {"soundpressplgin", cmd_soundpressplgin},
};

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// audio_commands.h, included above, is what makes this one visible elsewhere. The span only points
// at kTable, which lives as long as the program.
const std::span<const CommandEntry> kAudioCommands{kTable};

}  // namespace korv
