// An Engine over the headless backend, so that sound commands can be run one at a time and
// the mixed samples read back at known virtual times. Tones are made here; no audio file is
// committed.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "core/engine.h"
#include "platform/codepage.h"
#include "platform/headless/headless_backend.h"
#include "script/error.h"
#include "support/null_platform.h"

namespace korv::test {

inline void PutLe16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void PutLe32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A RIFF WAVE file of 16-bit samples (interleaved when stereo).
inline std::string MakeWav(const std::vector<std::int16_t>& samples, int channels = 1,
                           int rate = 44100) {
  std::string data;
  for (std::int16_t s : samples) PutLe16(data, s);
  std::string out = "RIFF";
  PutLe32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  PutLe32(out, 16);
  PutLe16(out, 1);
  PutLe16(out, channels);
  PutLe32(out, static_cast<std::uint32_t>(rate));
  PutLe32(out, static_cast<std::uint32_t>(rate * channels * 2));
  PutLe16(out, channels * 2);
  PutLe16(out, 16);
  out += "data";
  PutLe32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

// A constant level for ms milliseconds at 44100 Hz mono: mixed samples then show the gain
// directly.
inline std::string MakeLevelWav(std::int16_t value, int ms) {
  return MakeWav(std::vector<std::int16_t>(static_cast<std::size_t>(44100 * ms / 1000), value));
}

// One track: middle C held for about half a second (480 ticks a beat, 120 beats a minute).
inline std::string MakeMidi() {
  const std::string track = std::string("\x00\x90\x3C\x64", 4) +
                            std::string("\x83\x60\x80\x3C\x00", 5) +
                            std::string("\x00\xFF\x2F\x00", 4);
  std::string out = "MThd";
  out += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10);
  out += "MTrk";
  PutLe32(out, 0);
  const std::uint32_t length = static_cast<std::uint32_t>(track.size());
  out.resize(out.size() - 4);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
  return out + track;
}

inline std::int16_t Scaled(std::int16_t value, int attenuation) {
  const int level = attenuation == 100 ? -10000 : -25 * attenuation;
  if (level <= -10000) return 0;
  return static_cast<std::int16_t>(std::lrint(value * std::pow(10.0, level / 2000.0)));
}

class AudioFixture {
 public:
  // input: the player's input, as an input file holds it.
  explicit AudioFixture(const std::string& input = "") : folder_(MakeTestFolder()) {
    HeadlessOptions options;
    options.gameDir = folder_;
    options.inputText = input;
    options.transcript = &transcript_;
    options.maxTimeMs = 100000000;
    backend_ = std::make_unique<HeadlessBackend>(options);
    engine_ = std::make_unique<Engine>(backend_->platform());
  }
  ~AudioFixture() {
    engine_.reset();
    backend_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  Engine& engine() { return *engine_; }
  HeadlessBackend& backend() { return *backend_; }
  const std::filesystem::path& folder() const { return folder_; }

  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    engine_->platform.files.Refresh();
  }

  // Runs one statement (UTF-8) as the interpreter would.
  void Run(const std::string& utf8Statement) {
    ScriptBuffer& buffer = engine_->script.buffer;
    buffer.text = Utf8ToCp936(utf8Statement) + "\n";
    buffer.length = static_cast<std::int32_t>(buffer.text.size());
    buffer.fileEnd.fill(buffer.length);
    buffer.sourceName = "test.txt";
    engine_->script.cursor = 0;
    engine_->script.ForgetCompiledStatements();
    DispatchAtCursor(*engine_);
  }

  // The fault a statement stopped with ("caption: message"), or "" when it ran.
  std::string RunForError(const std::string& utf8Statement) {
    try {
      Run(utf8Statement);
    } catch (const ScriptError& error) {
      return Cp936ToUtf8(error.report.caption) + ": " + Cp936ToUtf8(error.report.message);
    }
    return "";
  }

  // Lets virtual time pass, and the mixer and the audio thread with it.
  void Sleep(int ms) {
    backend_->SleepMs(ms);
    backend_->audio().Samples();
  }

  // The left sample of the frame mixed at ms after the device opened.
  std::int16_t LeftAt(int ms) {
    const std::vector<std::int16_t>& samples = backend_->audio().Samples();
    const std::uint64_t frame = static_cast<std::uint64_t>(ms) * 44100 / 1000;
    const std::uint64_t first = backend_->audio().FirstKeptFrame();
    if (frame < first || (frame - first) * 2 >= samples.size()) return -32768;
    return samples[static_cast<std::size_t>((frame - first) * 2)];
  }
  // Milliseconds of virtual time since the device opened.
  int MixedMs() {
    backend_->audio().Samples();  // catches up with the clock
    return static_cast<int>(backend_->audio().FramesMixed() * 1000 / 44100);
  }

  std::string transcript() const { return transcript_.str(); }

 private:
  std::filesystem::path folder_;
  std::ostringstream transcript_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace korv::test
