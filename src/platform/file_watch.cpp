/*
 * Detects changes by comparing stat stamps: Watch records one for each file, Poll compares until
 * it finds a difference, and Differences lists what differs.
 */
#include "platform/file_watch.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace korv {

FileWatch::Stamp FileWatch::StampOf(const std::filesystem::path& path) {
  Stamp stamp;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    stamp.state = errno == ENOENT || errno == ENOTDIR ? State::kMissing : State::kUnreadable;
    return stamp;
  }
  stamp.size = static_cast<std::uintmax_t>(info.st_size);
  stamp.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.inode = static_cast<std::uintmax_t>(info.st_ino);
  // The state is part of the stamp, so losing read permission counts as a change even with size
  // and time unaltered.
  if (!S_ISREG(info.st_mode))
    stamp.state = State::kNotFile;
  else
    stamp.state = ::access(path.c_str(), R_OK) == 0 ? State::kFile : State::kUnreadable;
  return stamp;
}

void FileWatch::Watch(std::vector<std::filesystem::path> paths) {
  entries_.clear();
  for (std::filesystem::path& path : paths) {
    // Taken before the path is moved from.
    Stamp stamp = StampOf(path);
    entries_.push_back({std::move(path), stamp});
  }
  changed_ = false;
}

void FileWatch::Poll() {
  // A change once found stays set until Watch is called again.
  if (changed_) return;
  for (const Entry& entry : entries_)
    if (StampOf(entry.path) != entry.stamp) {
      changed_ = true;
      return;
    }
}

void FileWatch::PollEvery(std::uint32_t nowMs, std::uint32_t intervalMs) {
  // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  if (polled_ && nowMs - lastPollMs_ < intervalMs) return;
  polled_ = true;
  lastPollMs_ = nowMs;
  Poll();
}

std::vector<FileWatch::Difference> FileWatch::Differences() const {
  std::vector<Difference> differences;
  // The files are looked at afresh, so the list can be empty although Changed() is true, when a
  // file was put back.
  for (const Entry& entry : entries_)
    if (Stamp now = StampOf(entry.path); now != entry.stamp)
      differences.push_back({entry.path, entry.stamp, now});
  return differences;
}

}  // namespace korv
