#include "spooler/spooler_lock.h"

#include <cerrno>
#include <string>

#include "spooler/spool_paths.h"
#include "win32/debug.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelo::platform {

SpoolerLock::SpoolerLock(Mode mode) {
  const std::string path = SpoolerStateHostPath("spooler.lock");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    OutputDebugStringA(("spooler: cannot open " + path + "\n").c_str());
    return;
  }
  while (flock(fd, mode == Mode::kShared ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) {
      OutputDebugStringA(("spooler: cannot lock " + path + "\n").c_str());
      close(fd);
      return;
    }
  }
  fd_ = fd;
}

SpoolerLock::~SpoolerLock() {
  if (fd_ >= 0) close(fd_);  // releases the lock
}

}  // namespace kelo::platform
