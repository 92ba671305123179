#include <algorithm>
#include <array>
#include <system_error>

#include <fluidsynth.h>
#include <malloc.h>

#include "platform/pcm_stream.h"

namespace korv {
namespace {

// General MIDI sound fonts the distribution installs, best first.
constexpr std::array<const char*, 4> kSoundFonts = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"};

// The synthesiser keeps ringing for a moment after the last event.
constexpr int kTailFrames = 44100;

class MidiStream final : public PcmStream {
 public:
  ~MidiStream() override {
    if (player_ != nullptr) delete_fluid_player(player_);
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
    // The sound font's thousands of pieces (about 15 MB) leave holes that the allocator keeps
    // resident; they go back to the system now that the music has stopped.
    malloc_trim(0);
  }

  bool Open(const std::filesystem::path& path) {
    path_ = path;
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    // The player's clock is the samples written, so it runs in pull mode.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return false;
    bool font = false;
    for (const char* candidate : kSoundFonts) {
      std::error_code ec;
      if (std::filesystem::exists(candidate, ec) &&
          fluid_synth_sfload(synth_, candidate, 1) != FLUID_FAILED) {
        font = true;
        break;
      }
    }
    return font && Start();
  }

  int Read(std::int16_t* frames, int frameCount) override {
    if (player_ == nullptr) return 0;
    const bool playing = fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
    if (!playing) {
      if (tail_ <= 0) return 0;
      frameCount = std::min(frameCount, tail_);
      tail_ -= frameCount;
    }
    fluid_synth_write_s16(synth_, frameCount, frames, 0, 2, frames, 1, 2);
    return frameCount;
  }

  bool Rewind() override {
    fluid_synth_system_reset(synth_);
    return Start();
  }

 private:
  bool Start() {
    if (player_ != nullptr) delete_fluid_player(player_);
    player_ = new_fluid_player(synth_);
    tail_ = kTailFrames;
    return player_ != nullptr && fluid_player_add(player_, path_.c_str()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
  }

  std::filesystem::path path_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  int tail_ = kTailFrames;
};

}  // namespace

std::unique_ptr<PcmStream> OpenMidiStream(const std::filesystem::path& path) {
  // fluid_player_add accepts anything; a file that is not a standard MIDI file is refused here.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || !fluid_is_midifile(path.c_str()))
    return nullptr;
  auto stream = std::make_unique<MidiStream>();
  if (!stream->Open(path)) return nullptr;
  return stream;
}

}  // namespace korv
