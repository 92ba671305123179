// Helpers the channel operations share: finding a sound file, converting it, the transcript
// records and the blocking fades.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

struct Engine;

struct LocatedSound {
  std::filesystem::path path;
  bool temporary = false;  // extracted or converted: deleted when its channel lets it go
};

enum class SoundUse { kEffect, kOther };

// A plain file of the game folder, else the resource extracted from the archives. Missing:
// "无法开启档案%s。" ("读取错误"), or nothing under noloaderror (effects also under nodv).
std::optional<LocatedSound> LocateSound(Engine& engine, std::string_view name, SoundUse use);

// A file whose kind (text after the last ".") is not one of nativeKinds goes through the
// sound conversion plug-in for its kind into the temporary folder's outputName. Nothing when
// the plug-in lacks its entry, or when there is none (reported like a missing file) unless
// `mediaDecodesTheRest`: then the file stays as it is, for the media decoder.
std::optional<LocatedSound> ConvertSound(Engine& engine, LocatedSound sound, std::string_view name,
                                         std::initializer_list<std::string_view> nativeKinds,
                                         const char* outputName, SoundUse use,
                                         bool mediaDecodesTheRest = false);

// Opens the sound on the Ogg player library's channel when that library is loaded and
// accepts it: a plain file by path, an archived one (archives on) by the archive's path and
// the entry's place. False sends the sound to the engine's own route.
bool OpenOnOggPlayer(Engine& engine, int libraryChannel, std::string_view name);

// Waves and effects do nothing when waves are off, or in skip mode without mode_wave_demo.
bool WavesSuppressed(Engine& engine);

// "sound: CHANNEL NAME loop|once" and "sound-stop: CHANNEL".
void RecordSoundStart(Engine& engine, std::string_view channel, std::string_view name, bool loop);
void RecordSoundStop(Engine& engine, std::string_view channel);
// A sound that is there but that no decoder reads: "sound-unreadable: CHANNEL NAME" and a
// line on stderr, where a playing sound would have been recorded.
void RecordSoundUnreadable(Engine& engine, std::string_view channel, std::string_view name);

void DeleteTemporary(std::filesystem::path& path);
void DeleteTemporary(const LocatedSound& sound);

// The fade timing: from attenuation `from` to `to` (either direction) over timeMs, calling
// setLevel with each attenuation; blocks, pumping window events. Divided by 8 in skip mode
// or while the skip key is held; ends early when the program is quitting.
void RunFade(Engine& engine, int from, int to, int timeMs, int extraPauseMs,
             const std::function<void(int attenuation)>& setLevel);

// The housekeeping tick's CD step: a looping track that stopped is replayed at the 11th tick.
void PollCdLoop(Engine& engine);

// The music channel's level on the media route: −9999 for silence.
int MediaLevel(int attenuation);

}  // namespace korv
