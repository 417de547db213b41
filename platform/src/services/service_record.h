// Which process runs the machine's spooler service, kept under the machine root so that
// every process of the machine sees the same: ROOT/services/spooler.record holds one line
// "PID START STOPPING" (START the process's start time in clock ticks after boot, STOPPING 1
// once it was asked to stop, else 0). It is replaced whole, never written in place; a record
// that cannot be read counts as none, one of a process that has ended as stale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelohost/unique_fd.h"
#include "services/process_identity.h"

namespace kelo::platform {

struct ServiceRecord {
  ProcessIdentity process;
  bool stopping = false;
};

// ROOT/services/NAME; the folder is made when missing.
std::string ServiceFileHostPath(std::string_view name);

std::optional<ServiceRecord> ServiceRecordRead();
bool ServiceRecordWrite(const ServiceRecord& record);
// Removes the record when it names `process`, leaving one of another process alone.
void ServiceRecordRemove(const ProcessIdentity& process);

// Held while a process reads the record and changes it or starts the service's process after
// it, so that two such changes never interleave (ROOT/services/spooler.lock).
class ServiceRecordLock {
 public:
  ServiceRecordLock();
  ServiceRecordLock(const ServiceRecordLock&) = delete;
  ServiceRecordLock& operator=(const ServiceRecordLock&) = delete;

 private:
  kelo::host::UniqueFd lock_;
};

}  // namespace kelo::platform
