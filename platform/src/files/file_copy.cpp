#include "files/file_copy.h"

#include <cerrno>

#include "files/errno_map.h"
#include "files/host_path.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// Copies all of `in` to `out`; false with errno on failure.
bool CopyContents(int in, int out) {
  for (;;) {
    const ssize_t copied = sendfile(out, in, nullptr, size_t{1} << 30);
    if (copied == 0) return true;
    if (copied < 0 && errno != EINTR) return false;
  }
}

// Fills the temporary file `out` from `in`; the Win32 error.
DWORD FillCopy(int in, const struct stat& source, int out) {
  const timespec times[2] = {source.st_atim, source.st_mtim};
  if (!CopyContents(in, out) || fchmod(out, source.st_mode & 07777) != 0 || futimens(out, times) != 0) return ErrnoToWin32(errno);
  return ERROR_SUCCESS;
}

// Puts the finished temporary file in place of `to`; the Win32 error.
DWORD PutInPlace(const std::string& temporary, const std::string& to, bool failIfExists) {
  if (!failIfExists) return rename(temporary.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : ErrnoToWin32ForPath(errno, to);
  // A link is refused when the target appeared meanwhile.
  if (link(temporary.c_str(), to.c_str()) != 0) return errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32ForPath(errno, to);
  unlink(temporary.c_str());
  return ERROR_SUCCESS;
}

DWORD CopyOpened(int in, const struct stat& source, const std::string& to, bool failIfExists) {
  struct stat target;
  if (stat(to.c_str(), &target) == 0) {
    if (failIfExists) return ERROR_FILE_EXISTS;
    if (S_ISDIR(target.st_mode) || FileModeIsReadOnly(target.st_mode)) return ERROR_ACCESS_DENIED;
  }
  const size_t slash = to.find_last_of('/');
  std::string temporary = FileHostFolder(to) + "/." + (slash == std::string::npos ? to : to.substr(slash + 1)) + ".XXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) return ErrnoToWin32ForPath(errno, to);
  DWORD error = FillCopy(in, source, out);
  if (close(out) != 0 && error == ERROR_SUCCESS) error = ErrnoToWin32(errno);
  if (error == ERROR_SUCCESS) error = PutInPlace(temporary, to, failIfExists);
  if (error != ERROR_SUCCESS) unlink(temporary.c_str());
  return error;
}

}  // namespace

DWORD FileCopy(const std::string& from, const std::string& to, bool failIfExists) {
  // Not blocking on a pipe's open; only regular files are copied.
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return ErrnoToWin32ForPath(errno, from);
  struct stat source;
  DWORD error = ERROR_SUCCESS;
  if (fstat(in, &source) != 0) {
    error = ErrnoToWin32(errno);
  } else if (!S_ISREG(source.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else {
    error = CopyOpened(in, source, to, failIfExists);
  }
  close(in);
  return error;
}

}  // namespace kelo::platform
