/*
 * Translates host errno values into the Win32 error codes the file calls report, and any unlisted
 * value becomes ERROR_GEN_FAILURE. The path variant refines ENOENT by looking at the folder that
 * would hold the file.
 */
#include "files/errno_map.h"

#include <cerrno>

#include "files/host_path.h"

#include "win32/errors.h"

#include <sys/stat.h>

namespace kelo::platform {

DWORD ErrnoToWin32(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ESPIPE: return ERROR_INVALID_FUNCTION;
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN: return ERROR_BROKEN_PIPE;
    // A device path whose device is absent or does not answer the open.
    case ENXIO:
    case ENODEV:
    case ECONNREFUSED:
    case EAGAIN: return ERROR_NOT_READY;
    case ETIMEDOUT:
    case EINPROGRESS: return ERROR_SEM_TIMEOUT;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD ErrnoToWin32ForPath(int error, const std::string& hostPath) {
  // Only ENOENT is refined. Opening /a/b/c.txt where /a/b is a folder gives ERROR_FILE_NOT_FOUND;
  // where /a/b is missing or is not a folder, it gives ERROR_PATH_NOT_FOUND.
  if (error != ENOENT) return ErrnoToWin32(error);
  struct stat info;
  return stat(FileHostFolder(hostPath).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace kelo::platform
