#include "files/memory_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kelo_platform.h"
#include "files/host_path.h"
#include "machine/path_map.h"
#include "win32/errors.h"
#include "win32/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

struct MemoryFolder {
  std::mutex lock;
  std::string hostFolder;                      // empty: no memory folder
  std::unordered_map<std::string, int> files;  // host path -> the file's own descriptor
};

MemoryFolder& Folder() {
  static MemoryFolder* folder = new MemoryFolder;  // outlives every handle closed at exit
  return *folder;
}

void FilesDropLocked(MemoryFolder& folder) {
  for (const auto& [path, fd] : folder.files) close(fd);
  folder.files.clear();
}

// A new open file description of the memory file, with its own file pointer.
int Reopen(int fd, int flags) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, flags & ~(O_CREAT | O_EXCL | O_TRUNC));
}

}  // namespace

bool MemoryFolderHolds(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  return !folder.hostFolder.empty() && FileHostFolder(hostPath) == folder.hostFolder;
}

int MemoryFileOpen(const std::string& hostPath, int flags, DWORD disposition, bool* existed) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  auto found = folder.files.find(hostPath);
  *existed = found != folder.files.end();
  if (*existed && disposition == CREATE_NEW) {
    errno = EEXIST;
    return -1;
  }
  if (!*existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    errno = ENOENT;
    return -1;
  }
  if (!*existed) {
    const int created = memfd_create("kelo-memory-file", MFD_CLOEXEC);
    if (created < 0) return -1;
    found = folder.files.emplace(hostPath, created).first;
  } else if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ftruncate(found->second, 0) != 0) {
    return -1;
  }
  return Reopen(found->second, flags);
}

bool MemoryFileExists(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  return folder.files.contains(hostPath);
}

bool MemoryFileDelete(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  const auto found = folder.files.find(hostPath);
  if (found == folder.files.end()) {
    errno = ENOENT;
    return false;
  }
  close(found->second);
  folder.files.erase(found);
  return true;
}

}  // namespace kelo::platform

KELO_IMPORT BOOL KeloPlatformSetMemoryFolder(const char* windowsFolder) {
  using namespace kelo::platform;
  std::string host;
  if (windowsFolder) {
    const auto mapped = PathMapToHost(std::string_view(windowsFolder));
    if (!mapped || mapped->empty() || *mapped == "/") {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    host = *mapped;
  }
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  FilesDropLocked(folder);
  folder.hostFolder = host;
  return TRUE;
}
