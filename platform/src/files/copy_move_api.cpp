// The exported copy and move calls.
#include <cerrno>
#include <cstdio>

#include "files/errno_map.h"
#include "files/file_copy.h"
#include "files/host_path.h"
#include "files/pending_rename.h"
#include "files/wide_argument.h"
#include "win32/errors.h"
#include "win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelo::platform;

namespace {

// Sets the last error and returns FALSE, so each failing path is a single return.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Renames without replacing what is there; false with errno (EEXIST when the target exists).
bool RenameKeeping(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the existence check and the rename a single step.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Any other error, EEXIST included, is the answer. Only a rename call that is not supported
  // falls back.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse in the rename itself.
  struct stat target;
  // lstat makes a symbolic link at the target count as existing, even when it points nowhere.
  if (lstat(to.c_str(), &target) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// Moves to another file system by copying; only files move so.
BOOL MoveByCopy(const std::string& from, const struct stat& source, const std::string& to, bool replace) {
  // A folder would need a recursive copy, so it is refused as being on another device.
  if (S_ISDIR(source.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  // FileCopy refuses an existing target unless replace is set; its file-exists error is reported
  // as already-exists, as the rename would report it.
  const DWORD error = FileCopy(from, to, !replace);
  if (error != ERROR_SUCCESS) return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
  // The source is unlinked only after the copy has succeeded.
  if (unlink(from.c_str()) != 0) return Fail(ErrnoToWin32ForPath(errno, from));
  return TRUE;
}

BOOL Move(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  // A delayed move is only recorded, not checked against the files now. Combined with copying, it
  // is refused.
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    if (flags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER);
    return PendingRenameRecord(existing, target, flags & MOVEFILE_REPLACE_EXISTING);
  }
  const auto from = FileHostPath(existing);
  if (!from) return FALSE;
  const auto to = FileHostPath(target);
  if (!to) return FALSE;

  struct stat source;
  if (lstat(from->c_str(), &source) != 0) return Fail(ErrnoToWin32ForPath(errno, *from));
  // The lstat above runs first, so a missing source fails even when both names map to one path.
  if (*from == *to) return TRUE;  // a change of letter case only: one name on the machine
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  if (replace) {
    struct stat existingTarget;
    // Replacing a folder or a read-only file is denied, unless the target is the source itself
    // under another name (same device and inode).
    if (lstat(to->c_str(), &existingTarget) == 0 && (S_ISDIR(existingTarget.st_mode) || FileModeIsReadOnly(existingTarget.st_mode)) &&
        !(existingTarget.st_dev == source.st_dev && existingTarget.st_ino == source.st_ino)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // rename replaces an existing target in one step; without the replace flag, RenameKeeping
  // refuses an existing target.
  if (replace ? rename(from->c_str(), to->c_str()) == 0 : RenameKeeping(*from, *to)) return TRUE;

  switch (errno) {
    case EEXIST: return Fail(ERROR_ALREADY_EXISTS);
    // EXDEV means the two names are on different file systems.
    case EXDEV: return flags & MOVEFILE_COPY_ALLOWED ? MoveByCopy(*from, source, *to, replace) : Fail(ERROR_NOT_SAME_DEVICE);
    case ENOENT: return Fail(ERROR_PATH_NOT_FOUND);  // the source is there: the target's folder is not
    // A clash between a file and a folder, or a non-empty folder at the target, is reported as
    // access denied.
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY: return Fail(ERROR_ACCESS_DENIED);
    default: return Fail(ErrnoToWin32(errno));
  }
}

}  // namespace

extern "C" {

// bFailIfExists becomes FileCopy's refuse-existing flag, and FileCopy's error code becomes the
// last error.
KELO_IMPORT BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  const auto from = FileHostPath(lpExistingFileName);
  if (!from) return FALSE;
  const auto to = FileHostPath(lpNewFileName);
  if (!to) return FALSE;
  const DWORD error = FileCopy(*from, *to, bFailIfExists != FALSE);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

KELO_IMPORT BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  // Each WideArgument temporary lives until the full call expression ends, so both converted names
  // outlast CopyFileW.
  return CopyFileW(WideArgument(lpExistingFileName).get(), WideArgument(lpNewFileName).get(), bFailIfExists);
}

KELO_IMPORT BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  return Move(lpExistingFileName, lpNewFileName, dwFlags);
}

KELO_IMPORT BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  return MoveFileExW(WideArgument(lpExistingFileName).get(), WideArgument(lpNewFileName).get(), dwFlags);
}

}  // extern "C"
