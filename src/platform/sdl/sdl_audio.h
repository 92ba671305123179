// The desktop's sound output through SDL2's audio subsystem (nothing else of SDL is used).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace korv {

class SdlAudio final : public AudioDevice {
 public:
  // Frames the device asks for at a time: about 11.6 ms at 44100 Hz.
  static constexpr int kPeriodFrames = 512;

  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(Fill fill) override;
  void Close() override;
  void Lock() override;
  void Unlock() override;
  void StartWorker(Worker worker) override;

  // Microseconds of a steady clock at the start of the last device callback (0 = none yet);
  // for latency measurements.
  std::int64_t LastCallbackMicros() const { return lastCallbackMicros_.load(); }
  // Frames handed to the device so far.
  std::uint64_t FramesDelivered() const { return delivered_.load(); }
  const char* DriverName() const;

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);

  Fill fill_;
  std::uint32_t device_ = 0;
  bool subsystemUp_ = false;
  bool warned_ = false;
  std::thread worker_;
  std::atomic<bool> stopWorker_{false};
  std::atomic<std::int64_t> lastCallbackMicros_{0};
  std::atomic<std::uint64_t> delivered_{0};
};

}  // namespace korv
