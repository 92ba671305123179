// A few threads kept for the life of the picture that share out its full-screen rescales in
// bands; starting threads for every frame would cost more than a small update takes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korv {

class BandWorkers {
 public:
  BandWorkers() = default;
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Runs band(0) … band(count − 1), band 0 on the calling thread, and returns when all are
  // done.
  void Run(int count, const std::function<void(int)>& band);

 private:
  void Work(int index);

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;  // thread i runs band i + 1
  const std::function<void(int)>* band_ = nullptr;
  int count_ = 0;
  int running_ = 0;  // threads still to report on the current round
  std::uint64_t round_ = 0;
  bool stopping_ = false;
};

}  // namespace korv
