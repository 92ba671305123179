#include "platform/gtk/band_workers.h"

namespace korv {
namespace {

// Roughly a millisecond of watching (the pause differs between processors): about what a
// full-screen rescale takes.
constexpr int kSpins = 50'000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

// The threads wait on the round counter itself, not on a mutex and condition: a woken thread
// that had to take a mutex that another just woken one holds would sleep once more.
BandWorkers::~BandWorkers() {
  stopping_ = true;
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void BandWorkers::Run(int threads, int count, const std::function<void(int)>& band) {
  if (threads <= 1 || count <= 1) {
    for (int i = 0; i < count; ++i) band(i);
    return;
  }
  const std::uint64_t round = round_.load(std::memory_order_relaxed);
  while (static_cast<int>(threads_.size()) < threads - 1) {
    const int index = static_cast<int>(threads_.size()) + 1;
    threads_.emplace_back([this, index, round] { Work(index, round); });
  }
  band_ = &band;
  threads_wanted_ = threads;
  count_ = count;
  next_.store(0, std::memory_order_relaxed);
  running_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
  round_.store(round + 1, std::memory_order_release);
  round_.notify_all();
  TakeBands();
  // Waking this thread from a wait can take longer than the bands themselves: the others
  // are watched for a while before sleeping.
  int left = running_.load(std::memory_order_acquire);
  for (int spin = 0; spin < kSpins && left != 0; ++spin) {
    Pause();
    left = running_.load(std::memory_order_acquire);
  }
  while (left != 0) {
    running_.wait(left, std::memory_order_acquire);
    left = running_.load(std::memory_order_acquire);
  }
  band_ = nullptr;
}

void BandWorkers::TakeBands() {
  for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    (*band_)(i);
}

void BandWorkers::Work(int index, std::uint64_t seen) {
  for (;;) {
    round_.wait(seen, std::memory_order_acquire);
    seen = round_.load(std::memory_order_acquire);
    if (stopping_) return;
    if (index < threads_wanted_) TakeBands();
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
  }
}

}  // namespace korv
