// CreateFile: drive paths opened on the host with the Windows dispositions and results, and
// device interface paths handed to the device layer.
// Share modes are accepted and not enforced: host files have no sharing locks, and the
// system's own processes never rely on being refused.
#include <cerrno>

#include "devices/device_open.h"
#include "files/errno_map.h"
#include "files/file_handle.h"
#include "files/host_path.h"
#include "files/memory_file.h"
#include "files/memory_folder.h"
#include "files/socket_connect.h"
#include "files/wide_argument.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelo::platform;

namespace {

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Opens `path` as `disposition` asks; *existed tells whether it was there before. Returns
// the descriptor or -1 with errno.
int OpenWithDisposition(const std::string& path, int flags, DWORD disposition, mode_t mode, bool* existed) {
  switch (disposition) {
    case CREATE_NEW: *existed = false; return open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING: *existed = true; return open(path.c_str(), flags);
    default:
      // Create it, or else open what is there; a file removed between the two is created again.
      for (;;) {
        const int created = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (created >= 0 || errno != EEXIST) {
          *existed = false;
          return created;
        }
        const int opened = open(path.c_str(), flags);
        if (opened >= 0 || errno != ENOENT) {
          *existed = true;
          return opened;
        }
      }
  }
}

// Opens a path that is not a socket: a file, a pipe or a device node. Returns the
// descriptor, or -1 with the last error set.
int OpenPath(const std::string& host, FileAccess granted, bool appendOnly, DWORD disposition, DWORD attributes, bool* existed) {
  // Never block in the open itself (a pipe without its other end); the handle sets the
  // blocking mode it needs.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= granted.read && granted.write ? O_RDWR : granted.write ? O_WRONLY : O_RDONLY;
  if (appendOnly) flags |= O_APPEND;
  const mode_t mode = attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
  const int fd = OpenWithDisposition(host, flags, disposition, mode, existed);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32ForPath(errno, host));
    return -1;
  }

  struct stat info;
  DWORD error = ERROR_SUCCESS;
  const bool truncating = disposition == TRUNCATE_EXISTING || disposition == CREATE_ALWAYS;
  if (fstat(fd, &info) != 0) {
    error = ErrnoToWin32(errno);
  } else if (S_ISDIR(info.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else if (S_ISREG(info.st_mode) && *existed) {
    // A read-only file is neither written nor emptied. CREATE_ALWAYS empties a file even
    // for a handle that may only read it.
    if (FileModeIsReadOnly(info.st_mode) && (granted.write || truncating)) {
      error = ERROR_ACCESS_DENIED;
    } else if (truncating && (granted.write ? ftruncate(fd, 0) : truncate(host.c_str(), 0)) != 0) {
      error = ErrnoToWin32(errno);
    }
  }
  if (error == ERROR_SUCCESS) return fd;
  close(fd);
  SetLastError(error);
  return -1;
}

HANDLE Create(LPCWSTR name, DWORD access, DWORD disposition, DWORD flagsAndAttributes) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return Fail(ERROR_INVALID_PARAMETER);
  const bool generic = access & GENERIC_ALL;
  const bool write = generic || (access & (GENERIC_WRITE | FILE_WRITE_DATA));
  const bool appendOnly = !write && (access & FILE_APPEND_DATA);
  const FileAccess granted{generic || (access & (GENERIC_READ | FILE_READ_DATA)), write || appendOnly};
  if (disposition == TRUNCATE_EXISTING && !write) return Fail(ERROR_INVALID_PARAMETER);

  if (name && DevicePathIsInterface(name)) return DeviceInterfaceOpen(name, granted, flagsAndAttributes & FILE_FLAG_OVERLAPPED);
  const auto host = FileHostPath(name);
  if (!host) return INVALID_HANDLE_VALUE;
  if (MemoryFolderHolds(*host)) return MemoryFileCreate(*host, granted, appendOnly, disposition, flagsAndAttributes);

  bool existed = true;
  int fd;
  struct stat info;
  if (stat(host->c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
    if (disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
    fd = SocketConnect(*host);
    if (fd < 0) return Fail(ErrnoToWin32(errno));
  } else {
    fd = OpenPath(*host, granted, appendOnly, disposition, flagsAndAttributes, &existed);
    if (fd < 0) return INVALID_HANDLE_VALUE;
  }

  HANDLE handle = FileHandleFromDescriptor(fd, flagsAndAttributes & FILE_FLAG_OVERLAPPED, granted);
  if (handle != INVALID_HANDLE_VALUE) {
    const bool reportExisting = existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  }
  return handle;
}

}  // namespace

extern "C" {

KELO_IMPORT HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                      DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  HANDLE handle = Create(lpFileName, dwDesiredAccess, dwCreationDisposition, dwFlagsAndAttributes);
  if (handle != INVALID_HANDLE_VALUE && lpSecurityAttributes && lpSecurityAttributes->bInheritHandle) {
    HandleTableSetInheritable(handle, true);
  }
  return handle;
}

KELO_IMPORT HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                      HANDLE hTemplateFile) {
  return CreateFileW(WideArgument(lpFileName).get(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

}  // extern "C"
