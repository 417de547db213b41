/*
 * Opens the spooler's lock file, creating it if needed, and takes a blocking flock on it, shared
 * or exclusive.
 */
#include "spooler/spooler_lock.h"

#include <cerrno>
#include <string>
#include <utility>

#include "spooler/spool_paths.h"
#include "win32/debug.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelo::platform {

SpoolerLock::SpoolerLock(Mode mode) {
  const std::string path = SpoolerStateHostPath("spooler.lock");
  kelo::host::UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) {
    OutputDebugStringA(("spooler: cannot open " + path + "\n").c_str());
    return;
  }
  // Blocks until granted, retrying when a signal interrupts; any other error leaves lock_ empty,
  // so held() is false and the descriptor closes on return.
  while (flock(fd.get(), mode == Mode::kShared ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) {
      OutputDebugStringA(("spooler: cannot lock " + path + "\n").c_str());
      return;
    }
  }
  lock_ = std::move(fd);  // held until this goes, which releases the lock
}

}  // namespace kelo::platform
