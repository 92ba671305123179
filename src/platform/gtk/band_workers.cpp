#include "platform/gtk/band_workers.h"

namespace korv {

BandWorkers::~BandWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void BandWorkers::Run(int count, const std::function<void(int)>& band) {
  if (count <= 1) {
    if (count == 1) band(0);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (static_cast<int>(threads_.size()) < count - 1) {
    const int index = static_cast<int>(threads_.size()) + 1;
    threads_.emplace_back([this, index] { Work(index); });
  }
  band_ = &band;
  count_ = count;
  running_ = static_cast<int>(threads_.size());
  ++round_;
  lock.unlock();
  wake_.notify_all();
  band(0);
  lock.lock();
  finished_.wait(lock, [&] { return running_ == 0; });
  band_ = nullptr;
}

void BandWorkers::Work(int index) {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // A thread started during a round joins that round.
  seen = round_ - 1;
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    const std::function<void(int)>* band = index < count_ ? band_ : nullptr;
    lock.unlock();
    if (band) (*band)(index);
    lock.lock();
    if (--running_ == 0) finished_.notify_one();
  }
}

}  // namespace korv
