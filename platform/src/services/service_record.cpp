#include "services/service_record.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "machine/root.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

std::string RecordPath() { return ServiceFileHostPath("spooler.record"); }

}  // namespace

std::string ServiceFileHostPath(std::string_view name) {
  const std::string folder = RootPath() + "/services";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + '/' + std::string(name);
}

std::optional<ServiceRecord> ServiceRecordRead() {
  // A record is one short line; whatever else the file holds is not read.
  constexpr std::streamsize kRecordMax = 64;
  std::ifstream file(RecordPath());
  char line[kRecordMax + 1] = {};
  file.getline(line, sizeof line);
  if (file.fail()) return std::nullopt;  // missing, empty of a line, or longer than a record
  std::istringstream fields(line);
  long long pid = 0;
  uint64_t start = 0;
  int stopping = -1;
  std::string rest;
  if (!(fields >> pid >> start >> stopping) || (fields >> rest) || pid <= 0 || pid > INT32_MAX || (stopping != 0 && stopping != 1)) {
    return std::nullopt;
  }
  return ServiceRecord{{static_cast<pid_t>(pid), start}, stopping == 1};
}

bool ServiceRecordWrite(const ServiceRecord& record) {
  const std::string path = RecordPath();
  const std::string written = path + ".new";
  {
    std::ofstream file(written, std::ios::trunc);
    file << record.process.pid << ' ' << record.process.startTicks << ' ' << (record.stopping ? 1 : 0) << '\n';
    if (!file.flush()) return false;
  }
  return std::rename(written.c_str(), path.c_str()) == 0;
}

void ServiceRecordRemove(const ProcessIdentity& process) {
  const auto record = ServiceRecordRead();
  if (record && record->process == process) unlink(RecordPath().c_str());
}

ServiceRecordLock::ServiceRecordLock() : lock_(open(ServiceFileHostPath("spooler.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
  // Without the lock file the record is still read and written whole; only the ordering is lost.
  if (lock_) {
    while (flock(lock_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

}  // namespace kelo::platform
