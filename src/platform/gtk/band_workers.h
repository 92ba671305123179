// A few threads kept for the life of the picture that share out its full-screen rescales in
// bands; starting threads for every frame would cost more than a small update takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace korv {

class BandWorkers {
 public:
  BandWorkers() = default;
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Runs band(0) … band(count − 1) on the calling thread and threads − 1 others, each taking
  // the next band not yet taken, and returns when all are done. A thread can take a while to
  // wake: more bands than threads let the others share out what it has not begun.
  void Run(int threads, int count, const std::function<void(int)>& band);

 private:
  void Work(int index, std::uint64_t seen);
  void TakeBands();

  std::vector<std::thread> threads_;  // thread i runs band i + 1
  // Set before round_ moves on, read by the threads after they see it move.
  const std::function<void(int)>* band_ = nullptr;
  int threads_wanted_ = 0, count_ = 0;
  bool stopping_ = false;
  std::atomic<std::uint64_t> round_{0};
  std::atomic<int> next_{0};     // the next band to take
  std::atomic<int> running_{0};  // threads still to report on the current round
};

}  // namespace korv
