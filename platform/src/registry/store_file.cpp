#include "registry/store_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debug/machine_problem.h"
#include "kelohost/unique_fd.h"
#include "machine/root.h"
#include "registry/store_format.h"
#include "win32/debug.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// Far above any registry the system keeps; a bigger file is not read into memory.
constexpr size_t kMaxStoreSize = 256 * 1024 * 1024;

using kelo::host::UniqueFd;

void Report(const std::string& text) { OutputDebugStringA(("registry: " + text + "\n").c_str()); }

// What a person must hear of: the machine's registry is not what it was.
void ReportProblem(const std::string& text) {
  Report(text);
  MachineProblemReport("the registry file " + text);
}

bool ReadAll(int fd, std::vector<uint8_t>& bytes) {
  uint8_t chunk[65536];
  while (true) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (bytes.size() + static_cast<size_t>(got) > kMaxStoreSize) {
      errno = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

LSTATUS Load(const std::string& storePath, RegistryTree& tree) {
  // Without blocking, so that something other than a file in its place cannot hang a call.
  UniqueFd store(open(storePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (store.get() < 0) {
    if (errno == ENOENT) return ERROR_SUCCESS;  // a machine without a registry yet
    ReportProblem(storePath + " cannot be opened: " + std::strerror(errno));
    return ERROR_REGISTRY_IO_FAILED;
  }
  struct stat info {};
  if (fstat(store.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    ReportProblem(storePath + " is not a file");
    return ERROR_REGISTRY_IO_FAILED;
  }
  std::vector<uint8_t> bytes;
  if (!ReadAll(store.get(), bytes)) {
    const bool tooBig = errno == EFBIG;
    ReportProblem(storePath +
                  (tooBig ? " is larger than any registry and is not read" : " cannot be read: " + std::string(std::strerror(errno))));
    return tooBig ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
  }
  StoreDecodeReport report;
  if (!StoreDecode(bytes, tree, report)) {
    ReportProblem(storePath + " has a format version this build cannot read; it is left untouched");
    return ERROR_REGISTRY_CORRUPT;
  }
  if (report.headerDamaged || report.partsSkipped > 0) {
    ReportProblem(storePath + " is damaged: " + (report.headerDamaged ? "header unreadable, " : "") + std::to_string(report.partsSkipped) +
                  " part(s) skipped; what they held is lost");
  }
  return ERROR_SUCCESS;
}

LSTATUS Save(const std::string& folder, const std::string& storePath, const RegistryTree& tree) {
  const std::string tempPath = storePath + ".tmp";
  const std::vector<uint8_t> bytes = StoreEncode(tree);
  UniqueFd temp(open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  const bool written = temp.get() >= 0 && WriteAll(temp.get(), bytes) && fsync(temp.get()) == 0 && temp.Close() &&
                       rename(tempPath.c_str(), storePath.c_str()) == 0;
  if (!written) {
    ReportProblem(storePath + " cannot be written: " + std::string(std::strerror(errno)));
    unlink(tempPath.c_str());
    return ERROR_REGISTRY_IO_FAILED;
  }
  // The rename itself is made durable by flushing the folder; the store is whole either way.
  UniqueFd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) fsync(directory.get());
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS StoreTransact(StoreAccess access, const std::function<LSTATUS(RegistryTree&)>& work) {
  const std::string folder = RootPath() + "/registry";
  const std::string storePath = folder + "/registry.dat";
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    Report("cannot create " + folder);
    return ERROR_REGISTRY_IO_FAILED;
  }
  // A lock file of its own, never replaced, so that the lock outlives every rename of the store.
  UniqueFd lock(open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (lock.get() < 0) {
    Report("cannot open the lock file in " + folder);
    return ERROR_REGISTRY_IO_FAILED;
  }
  while (flock(lock.get(), access == StoreAccess::kRead ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) return ERROR_REGISTRY_IO_FAILED;
  }

  RegistryTree tree;
  LSTATUS status = Load(storePath, tree);
  if (status != ERROR_SUCCESS) return status;
  status = work(tree);
  if (access == StoreAccess::kWrite && status == ERROR_SUCCESS && tree.changed()) status = Save(folder, storePath, tree);
  return status;  // closing the lock file releases the lock
}

}  // namespace kelo::platform
