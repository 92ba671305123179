#include "platform/headless/headless_audio.h"

#include <algorithm>

namespace korv {

bool HeadlessAudio::Open(Fill fill) {
  Close();
  fill_ = std::move(fill);
  open_ = true;
  startMs_ = clock_.NowMs();
  mixed_ = 0;
  kept_.clear();
  // Room for the most ever kept (the kept frames, the slack before a trim and one piece of
  // mixing) made once: growing by doubling held the old and the new buffer at once.
  if (keep_) kept_.reserve((kKeptFrames + 20 * std::size_t{kRate}) * kChannels);
  firstKept_ = 0;
  return true;
}

void HeadlessAudio::Close() {
  if (open_) CatchUp();
  open_ = false;
  fill_ = nullptr;
  worker_ = nullptr;
}

void HeadlessAudio::StartWorker(Worker worker) {
  CatchUp();
  worker_ = std::move(worker);
  workerDueMs_ = (clock_.NowMs() - startMs_) & 0xFFFFFFFFu;
}

void HeadlessAudio::MixFrames(std::uint64_t count) {
  if (count == 0) return;
  if (!keep_) {
    // The mixer's result does not depend on how a stretch is cut into fills.
    constexpr std::uint64_t kPiece = 4096;
    discard_.resize(kPiece * kChannels);
    for (std::uint64_t done = 0; done < count; done += kPiece)
      fill_(discard_.data(), static_cast<int>(std::min(kPiece, count - done)));
    mixed_ += count;
    return;
  }
  const std::size_t at = kept_.size();
  kept_.resize(at + count * kChannels);
  fill_(kept_.data() + at, static_cast<int>(count));
  mixed_ += count;
  // Drop the oldest frames in large steps so that trimming stays cheap.
  const std::size_t keptFrames = kept_.size() / kChannels;
  if (keptFrames > kKeptFrames + kRate * 10) {
    const std::size_t drop = keptFrames - kKeptFrames;
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop * kChannels));
    firstKept_ += drop;
  }
}

// Mixes up to the clock in pieces that end where the worker is due, and runs the worker
// there, as a device thread and the audio thread would interleave.
void HeadlessAudio::CatchUp() {
  if (!open_ || inCatchUp_) return;
  inCatchUp_ = true;
  const std::uint64_t nowMs = (clock_.NowMs() - startMs_) & 0xFFFFFFFFu;
  for (;;) {
    std::uint64_t untilMs = nowMs;
    const bool workerDue = worker_ && workerDueMs_ <= nowMs;
    if (workerDue) untilMs = workerDueMs_;
    // Ten seconds at a time, so that a long quiet stretch never needs one huge buffer.
    for (const std::uint64_t target = FrameAt(untilMs); mixed_ < target;)
      MixFrames(std::min<std::uint64_t>(target - mixed_, 10 * kRate));
    if (!workerDue) break;
    const int sleepMs = worker_(static_cast<std::uint32_t>(startMs_ + workerDueMs_));
    workerDueMs_ += static_cast<std::uint64_t>(std::max(sleepMs, 1));
    if (!open_) break;
  }
  inCatchUp_ = false;
}

const std::vector<std::int16_t>& HeadlessAudio::Samples() {
  CatchUp();
  return kept_;
}

}  // namespace korv
