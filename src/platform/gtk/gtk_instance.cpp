// Start-up checks of the desktop: one run of a game at a time, and the screen's depth.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

// A folder of ours for the locks: made private if new, and refused unless it is a real
// folder owned by us and closed to others (a planted link or folder must not hold our locks).
std::optional<std::string> LockFolder() {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    folder = std::string(runtime) + "/korv";
  else
    folder = "/tmp/korv-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    return std::nullopt;
  return folder;
}

// The lock's name: a hash of the game folder's full path (paths may be longer than a name).
std::string LockName(const std::string& gameFolder) {
  std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : gameFolder) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "game-%016llx.lock", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

bool GtkBackend::AcquireInstanceLock() {
  if (lockFd_ >= 0) return true;
  const std::optional<std::string> folder = LockFolder();
  if (!folder) return true;  // no lock to be had; better to run than to refuse
  std::error_code error;
  std::filesystem::path game = std::filesystem::weakly_canonical(files_.Root(), error);
  if (error) game = files_.Root();
  const std::string path = *folder + "/" + LockName(game.string());
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
  }
  // Which game holds it, for whoever looks into the folder; the lock holds without it.
  const std::string line = game.string() + "\n";
  [[maybe_unused]] const bool noted =
      ::ftruncate(fd, 0) == 0 && ::write(fd, line.data(), line.size()) == ssize_t(line.size());
  lockFd_ = fd;
  return true;
}

int GtkBackend::ScreenDepth() const {
  GdkScreen* screen = gdk_screen_get_default();
  GdkVisual* visual = screen ? gdk_screen_get_system_visual(screen) : nullptr;
  return visual ? gdk_visual_get_depth(visual) : 24;
}

}  // namespace korv
