// Notices when watched files change (korv --watch): their kind, size, modification time or
// inode, looked at with stat whenever a backend polls. Polling is cheap (a stat a file), so the
// backends poll at each wait for the player and, on the desktop, now and then while it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korv {

class FileWatch {
 public:
  enum class State { kMissing, kFile, kNotFile, kUnreadable };
  struct Stamp {
    State state = State::kMissing;
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uintmax_t inode = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Difference {
    std::filesystem::path path;
    Stamp was, now;
  };

  static Stamp StampOf(const std::filesystem::path& path);

  // Watches these files from now on, as they are now; forgets what had changed.
  void Watch(std::vector<std::filesystem::path> paths);
  // Looks at the files again; Changed() tells whether one differs from its stamp.
  void Poll();
  // Polls when at least intervalMs have passed since the last poll (nowMs wraps around).
  void PollEvery(std::uint32_t nowMs, std::uint32_t intervalMs);
  bool Changed() const { return changed_; }
  // The watched files that differ from their stamps now.
  std::vector<Difference> Differences() const;

 private:
  struct Entry {
    std::filesystem::path path;
    Stamp stamp;
  };
  std::vector<Entry> entries_;
  bool changed_ = false;
  bool polled_ = false;
  std::uint32_t lastPollMs_ = 0;
};

}  // namespace korv
