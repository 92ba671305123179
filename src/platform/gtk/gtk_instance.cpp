// Start-up checks of the desktop: one copy of the program at a time, and the screen's depth.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/gtk/gtk_state.h"

namespace korv {

bool GtkBackend::AcquireInstanceLock() {
  if (lockFd_ >= 0) return true;
  std::string path;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    path = std::string(runtime) + "/korv.lock";
  else
    path = "/tmp/korv-" + std::to_string(::getuid()) + ".lock";
  // O_NOFOLLOW: a link planted at the fixed name in /tmp must not be opened for us.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no lock to be had; better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
  }
  lockFd_ = fd;
  return true;
}

int GtkBackend::ScreenDepth() const {
  GdkScreen* screen = gdk_screen_get_default();
  GdkVisual* visual = screen ? gdk_screen_get_system_visual(screen) : nullptr;
  return visual ? gdk_visual_get_depth(visual) : 24;
}

}  // namespace korv
