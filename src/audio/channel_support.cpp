/*
 * Turns a sound name into a file that a channel can open, and supplies the transcript records and
 * blocking fade around it. A caller usually runs LocateSound and then ConvertSound on its result;
 * OpenOnOggPlayer is tried separately and hands an archived sound over in place, without
 * extracting it. LocatedSound carries the ownership: a temporary file belongs to whoever holds it
 * and must end in DeleteTemporary. RunFade shares the fading flag with the audio thread and
 * reaches its channel through the setLevel callback.
 */
#include "audio/channel_support.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "archive/archive.h"
#include "audio/sound_decode.h"
#include "core/engine.h"
#include "korv_plugin.h"
#include "platform/files.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_call.h"
#include "script/error.h"
#include "script/messages.h"

namespace korv {
namespace {

// The noloaderror setting silences a missing sound of either use, while nodv silences effects
// alone.
bool Suppressed(Engine& engine, SoundUse use) {
  const bool quiet = engine.images.settings.noLoadError ||
                     (use == SoundUse::kEffect && engine.sound.settings.noMissingEffectError);
  return quiet;
}

// The audio thread reads the flag under the lock.
void SetFading(Engine& engine, bool on) {
  AudioLock lock(engine.sound.mixer.Device());
  engine.sound.fading = on;
}

// LocateSound and ConvertSound end in this call without returning a value, so ReportScriptError
// must not come back.
[[noreturn]] void ReportMissing(Engine& engine, std::string_view name) {
  ReportScriptError(engine, Msg::kCaptionReadError, Format(Msg::kCannotOpenSoundFile, name));
}

}  // namespace

std::optional<LocatedSound> LocateSound(Engine& engine, std::string_view name, SoundUse use) {
  // A game file is marked as not temporary, which is what keeps DeleteTemporary from erasing it.
  if (auto plain = engine.platform.files.Find(name)) return LocatedSound{*plain, false};
  // Archived sounds: the one place the channels reach into the archives.
  if (auto extracted = ExtractResource(engine, name)) return LocatedSound{*extracted, true};
  if (Suppressed(engine, use)) return std::nullopt;
  ReportMissing(engine, name);
}

std::optional<LocatedSound> ConvertSound(Engine& engine, LocatedSound sound, std::string_view name,
                                         std::initializer_list<std::string_view> nativeKinds,
                                         const char* outputName, SoundUse use,
                                         bool mediaDecodesTheRest) {
  // The kind comes from the name the script gave, not from the path of the located file.
  const std::string kind = SoundFileKind(name);
  if (std::find(nativeKinds.begin(), nativeKinds.end(), kind) != nativeKinds.end()) return sound;
  for (const std::string& entry : engine.sound.settings.soundPressPlugins) {
    // An entry reads "plugin|kind": for "conv.dll|abc" the bar is at 8, so the kind is "abc" and
    // the library name is the first 8 characters. The first entry that matches decides.
    const std::size_t bar = entry.find('|');
    if (bar == std::string::npos || entry.substr(bar + 1) != kind) continue;
    auto expand = reinterpret_cast<KorvExpandEntry>(
        FindPluginEntry(engine, std::string_view(entry).substr(0, bar), "expand"));
    if (expand == nullptr) {
      DeleteTemporary(sound);
      return std::nullopt;
    }
    const std::filesystem::path output = engine.platform.files.TempFolder() / outputName;
    const std::string source = sound.path.string();
    CallPlugin(engine, [&] { return expand(source.c_str(), source.c_str(), output.c_str()); });
    // The source may be an extracted temporary, so it goes only after the plug-in has run. The
    // output is temporary in turn and passes to the caller.
    DeleteTemporary(sound);
    return LocatedSound{output, true};
  }
  if (mediaDecodesTheRest) return sound;
  DeleteTemporary(sound);
  if (Suppressed(engine, use)) return std::nullopt;
  ReportMissing(engine, name);
}

// The Ogg player library takes the file when it accepts it: a plain file by path, an
// archived one (archives on) by the archive's path and the entry's place.
bool OpenOnOggPlayer(Engine& engine, int libraryChannel, std::string_view name) {
  const OggPlayerLibrary& player = engine.sound.libraries.player;
  if (!player.loaded) return false;
  // A plain file settles the matter: if the library refuses it, the archives are not tried.
  if (auto plain = engine.platform.files.Find(name))
    return player.open(libraryChannel, plain->c_str(), 0, 0) != 0;
  if (!engine.archives.settings.enabled) return false;
  auto hit = FindInArchive(engine, name);
  if (!hit) return false;
  const int offset =
      static_cast<int>(hit->offset + static_cast<std::uint32_t>(engine.archives.settings.Skip()));
  return player.open(libraryChannel, hit->archivePath.c_str(), offset,
                     static_cast<int>(hit->unpackedLength)) != 0;
}

bool WavesSuppressed(Engine& engine) {
  return engine.sound.wavesOff || (engine.waits.skipMode && !engine.sound.settings.waveDemo);
}

void RecordSoundStart(Engine& engine, std::string_view channel, std::string_view name, bool loop) {
  std::string details(channel);
  details += ' ';
  details += name;
  details += loop ? " loop" : " once";
  engine.platform.transcript.Record("sound", details);
}

void RecordSoundStop(Engine& engine, std::string_view channel) {
  engine.platform.transcript.Record("sound-stop", channel);
}

void RecordSoundUnreadable(Engine& engine, std::string_view channel, std::string_view name) {
  std::string details(channel);
  details += ' ';
  details += name;
  engine.platform.transcript.Record("sound-unreadable", details);
  std::cerr << "korv: " << name << ": no decoder reads this sound; channel " << channel
            << " plays nothing\n";
}

// Clearing the path makes a second call harmless. Errors of the removal are ignored.
void DeleteTemporary(std::filesystem::path& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  path.clear();
}

void DeleteTemporary(const LocatedSound& sound) {
  if (!sound.temporary) return;
  std::filesystem::path path = sound.path;
  DeleteTemporary(path);
}

void RunFade(Engine& engine, int from, int to, int timeMs, int extraPauseMs,
             const std::function<void(int attenuation)>& setLevel) {
  Clock& clock = engine.platform.clock;
  Window& window = engine.platform.window;
  if (engine.waits.skipMode || window.IsKeyDown(key::kControl)) timeMs /= 8;
  const int quietest = std::min(from, to);
  // The period is the time for one level, spread over the distance from the louder end to 100: 40
  // to 100 in 600 ms gives 600 / 60 = 10 ms. The test for 100 also prevents a division by zero.
  int period = (quietest == 100 || timeMs <= 0) ? 10 : timeMs / (100 - quietest);
  int step = 1;
  const int direction = to > from ? 1 : -1;
  SetFading(engine, true);
  for (int attenuation = from; direction > 0 ? attenuation < to : attenuation > to;) {
    if (engine.host.quitting) break;
    const std::uint32_t start = clock.NowMs();
    setLevel(attenuation);
    window.PumpOneMessage(PumpSleep::kNone);
    const int elapsed = static_cast<int>(clock.NowMs() - start);
    clock.SleepMs(std::max(period - elapsed, 1) + extraPauseMs);
    // A slow step doubles both stride and period, so the pace holds: 1 level in 10 ms becomes 2
    // levels in 20 ms.
    if (elapsed > period) {
      step *= 2;
      period *= 2;
    }
    attenuation += direction * step;
  }
  // Sets the exact end level even when the stride jumps past it or quitting broke the loop.
  setLevel(to);
  SetFading(engine, false);
}

// Level 40 gives -1000 and 99 gives -2475; 100 drops straight to -9999.
int MediaLevel(int attenuation) { return attenuation >= 100 ? -9999 : -25 * attenuation; }

}  // namespace korv
