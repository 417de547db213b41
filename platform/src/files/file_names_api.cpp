// The exported calls on names: attributes, creating a folder, deleting a file.
#include <cerrno>

#include "files/errno_map.h"
#include "files/host_path.h"
#include "files/memory_folder.h"
#include "files/wide_argument.h"
#include "win32/errors.h"
#include "win32/files.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kelo::platform;

namespace {

// Sets the last error and returns FALSE, so each failing path is a single return.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" {

// Reports only three attributes: a folder, a read-only file (judged by FileModeIsReadOnly on the
// mode), or normal. stat follows symbolic links, so a link reports its target.
KELO_IMPORT DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  const auto host = FileHostPath(lpFileName);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  // Names in the memory folder never reach the host: a held name is a normal file, and an absent
  // one is ERROR_FILE_NOT_FOUND.
  if (MemoryFolderHolds(*host)) {
    if (MemoryFolderHas(*host)) return FILE_ATTRIBUTE_NORMAL;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  if (stat(host->c_str(), &info) != 0) {
    SetLastError(ErrnoToWin32ForPath(errno, *host));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return FileModeIsReadOnly(info.st_mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

KELO_IMPORT DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributesW(WideArgument(lpFileName).get()); }

KELO_IMPORT BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  const auto host = FileHostPath(lpPathName);
  if (!host) return FALSE;
  // The 0777 mode is reduced by the process umask.
  if (mkdir(host->c_str(), 0777) == 0) return TRUE;
  switch (errno) {
    case EEXIST: return Fail(ERROR_ALREADY_EXISTS);
    case ENOENT: return Fail(ERROR_PATH_NOT_FOUND);  // a folder on the way is missing
    default: return Fail(ErrnoToWin32(errno));
  }
}

KELO_IMPORT BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return CreateDirectoryW(WideArgument(lpPathName).get(), lpSecurityAttributes);
}

KELO_IMPORT BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  const auto host = FileHostPath(lpFileName);
  if (!host) return FALSE;
  if (MemoryFolderHolds(*host)) return MemoryFolderRemove(*host) ? TRUE : Fail(ERROR_FILE_NOT_FOUND);
  struct stat info;
  // lstat rather than stat means a symbolic link is judged and removed itself, even when its
  // target is a folder or read-only, and a dangling link can still be deleted.
  if (lstat(host->c_str(), &info) != 0) return Fail(ErrnoToWin32ForPath(errno, *host));
  if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // Only regular files are checked for read-only; a FIFO or socket is unlinked whatever its mode.
  if (S_ISREG(info.st_mode) && FileModeIsReadOnly(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(host->c_str()) != 0) return Fail(ErrnoToWin32ForPath(errno, *host));
  return TRUE;
}

KELO_IMPORT BOOL WINAPI DeleteFileA(LPCSTR lpFileName) { return DeleteFileW(WideArgument(lpFileName).get()); }

}  // extern "C"
