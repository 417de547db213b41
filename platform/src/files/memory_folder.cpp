/*
 * Keeps the memory folder in one process-wide MemoryFolder, which holds a host folder path and a
 * map from full host paths to shared file data, and takes its lock for every access.
 * KeloPlatformSetMemoryFolder sets or clears the folder and forgets all its files.
 * MemoryFolderHolds decides whether a path belongs to the folder, and the other calls open, test
 * and drop entries by exact path.
 */
#include "files/memory_folder.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "files/host_path.h"
#include "files/memory_file.h"
#include "kelo_platform.h"
#include "machine/path_map.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace kelo::platform {
namespace {

struct MemoryFolder {
  std::mutex lock;
  std::string hostFolder;  // empty: no memory folder
  std::unordered_map<std::string, std::shared_ptr<MemoryFileData>> files;
};

MemoryFolder& Folder() {
  static MemoryFolder* folder = new MemoryFolder;  // outlives every handle closed at exit
  return *folder;
}

}  // namespace

bool MemoryFolderHolds(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  // The path must be the folder, a slash and a non-empty name with no further slash: with folder
  // "/m", "/m/a" passes, while "/m/", "/mx/a" and "/m/x/y" do not.
  return !folder.hostFolder.empty() && hostPath.size() > folder.hostFolder.size() + 1 && hostPath.starts_with(folder.hostFolder) &&
         hostPath[folder.hostFolder.size()] == '/' && hostPath.find('/', folder.hostFolder.size() + 1) == std::string::npos;
}

std::shared_ptr<MemoryFileData> MemoryFolderOpen(const std::string& hostPath, DWORD disposition, bool* existed) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  auto found = folder.files.find(hostPath);
  *existed = found != folder.files.end();
  if (*existed && disposition == CREATE_NEW) {
    errno = EEXIST;
    return nullptr;
  }
  if (!*existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    errno = ENOENT;
    return nullptr;
  }
  // Each disposition that accepts a missing file creates an empty entry here, with *existed left
  // false.
  if (!*existed) return folder.files.emplace(hostPath, std::make_shared<MemoryFileData>()).first->second;
  if (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
    std::lock_guard dataGuard(found->second->lock);
    // The bytes are emptied under the file's own lock, because handles already holding this data
    // read and write it under that lock.
    found->second->bytes.clear();
  }
  return found->second;
}

bool MemoryFolderHas(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  return folder.files.contains(hostPath);
}

bool MemoryFolderRemove(const std::string& hostPath) {
  MemoryFolder& folder = Folder();
  std::lock_guard guard(folder.lock);
  return folder.files.erase(hostPath) > 0;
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
  // Setting the folder, even to the same one, drops every file, while open handles keep their data
  // through their shared pointers.
  folder.files.clear();
  folder.hostFolder = host;
  return TRUE;
}
