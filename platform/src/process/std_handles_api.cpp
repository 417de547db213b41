// The exported standard handles: the process's stdin, stdout and stderr as handles, made on
// first use from the host's descriptors 0, 1 and 2, or what SetStdHandle put in their place.
#include <mutex>

#include "files/file_handle.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/process.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace kelo::platform;

namespace {

struct StdHandles {
  std::mutex lock;
  HANDLE handles[3] = {};
  bool made[3] = {};
};

StdHandles& Handles() {
  static auto* handles = new StdHandles;  // used by threads that may outlive static destruction
  return *handles;
}

// 0, 1 or 2 for STD_INPUT_HANDLE, STD_OUTPUT_HANDLE and STD_ERROR_HANDLE; -1 otherwise.
int PlaceOf(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE: return 0;
    case STD_OUTPUT_HANDLE: return 1;
    case STD_ERROR_HANDLE: return 2;
    default: return -1;
  }
}

// A handle over a copy of the host's descriptor `place`; null when the process has none there.
// A pipe reads and writes as the anonymous pipe a Windows parent would have given. Like the
// standard handles of a Windows process started with them, it is inheritable.
HANDLE HandleOfStream(int place) {
  const int copy = fcntl(place, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return nullptr;
  struct stat info;
  const int flags = fcntl(copy, F_GETFL);
  if (fstat(copy, &info) == 0 && S_ISFIFO(info.st_mode) && flags >= 0) {
    const int mode = flags & O_ACCMODE;
    return PipeHandleFromDescriptor(copy, FileAccess{mode != O_WRONLY, mode != O_RDONLY}, true);
  }
  HANDLE handle = FileHandleFromDescriptor(copy, false);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  HandleTableSetInheritable(handle, true);
  return handle;
}

}  // namespace

extern "C" {

KELO_IMPORT HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  const int place = PlaceOf(nStdHandle);
  if (place < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  auto& handles = Handles();
  std::lock_guard guard(handles.lock);
  if (!handles.made[place]) {
    handles.handles[place] = HandleOfStream(place);
    handles.made[place] = true;
  }
  return handles.handles[place];
}

KELO_IMPORT BOOL WINAPI SetStdHandle(DWORD nStdHandle, HANDLE hHandle) {
  const int place = PlaceOf(nStdHandle);
  if (place < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto& handles = Handles();
  std::lock_guard guard(handles.lock);
  handles.handles[place] = hHandle;
  handles.made[place] = true;
  return TRUE;
}

}  // extern "C"
