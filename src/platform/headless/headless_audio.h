// Sound mixed on the virtual clock into memory: each time the engine takes the lock (or a
// test asks), the stream catches up with the clock, so every run mixes the same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace korv {

class HeadlessAudio final : public AudioDevice {
 public:
  // Frames kept for tests: the last 60 seconds.
  static constexpr std::size_t kKeptFrames = 60 * kRate;

  explicit HeadlessAudio(Clock& clock) : clock_(clock) {}
  // Without keeping, Samples() stays empty (from the next Open).
  void KeepSound(bool keep) { keep_ = keep; }

  bool Open(Fill fill) override;
  void Close() override;
  void Lock() override { CatchUp(); }
  void Unlock() override {}
  void StartWorker(Worker worker) override;

  // The mixed frames (interleaved stereo) up to now; Samples()[0] is frame FirstKeptFrame().
  const std::vector<std::int16_t>& Samples();
  std::uint64_t FirstKeptFrame() const { return firstKept_; }
  // Frames mixed since Open.
  std::uint64_t FramesMixed() const { return mixed_; }
  bool IsOpen() const { return open_; }

 private:
  void CatchUp();
  void MixFrames(std::uint64_t count);
  std::uint64_t FrameAt(std::uint64_t ms) const { return ms * kRate / 1000; }

  Clock& clock_;
  Fill fill_;
  Worker worker_;
  bool open_ = false;
  bool inCatchUp_ = false;
  bool keep_ = true;
  std::uint64_t startMs_ = 0;
  std::uint64_t mixed_ = 0;
  std::uint64_t workerDueMs_ = 0;  // virtual time since Open
  std::vector<std::int16_t> kept_;
  std::vector<std::int16_t> discard_;  // without keeping: where the mixer writes
  std::uint64_t firstKept_ = 0;
};

}  // namespace korv
