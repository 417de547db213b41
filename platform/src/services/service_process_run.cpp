// The spooler service as the work of a whole process, the one body of `kelo spooler` and of
// the service manager's program `spoolsv`: the process records itself as the one running the
// machine's service, so the service manager reports it and stops it with SIGTERM.
#include <cstdio>
#include <cstring>
#include <optional>

#include "kelo_platform.h"
#include "kelohost/stop_signals.h"
#include "services/service_record.h"

#include <unistd.h>

namespace kelo::platform {
namespace {

// Records this process; a record of the service manager's start that names it already stays
// as it is.
void RecordSelf(const ProcessIdentity& self, bool stopping) {
  const ServiceRecordLock lock;
  const auto record = ServiceRecordRead();
  if (record && record->process == self && record->stopping == stopping) return;
  ServiceRecordWrite({self, stopping});
}

}  // namespace
}  // namespace kelo::platform

KELO_IMPORT BOOL KeloSpoolerServiceRun(const char* programName) {
  using kelo::platform::RecordSelf;
  // Before any thread starts, so that only the wait below takes the stop signals.
  if (!kelo::host::StopSignalsBlock()) {
    std::fprintf(stderr, "%s: cannot block the stop signals\n", programName);
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  if (!KeloSpoolerServiceStart()) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_ALREADY_RUNNING) {
      std::fprintf(stderr, "%s: a spooler service already runs on this machine\n", programName);
    } else {
      std::fprintf(stderr, "%s: cannot start the spooler service (error %u)\n", programName, static_cast<unsigned>(error));
    }
    SetLastError(error);
    return FALSE;
  }
  const std::optional<kelo::platform::ProcessIdentity> self = kelo::platform::ProcessIdentityOf(getpid());
  if (self) {
    RecordSelf(*self, false);
  } else {
    std::fprintf(stderr, "%s: cannot tell this process's start time; the service manager will not see the service\n", programName);
  }
  std::fprintf(stderr, "%s: running for %s\n", programName, KeloPlatformGetRoot());
  const int received = kelo::host::StopSignalWait();
  std::fprintf(stderr, "%s: %s, stopping\n", programName, strsignal(received));
  if (self) RecordSelf(*self, true);
  KeloSpoolerServiceStop();
  if (self) {
    const kelo::platform::ServiceRecordLock lock;
    kelo::platform::ServiceRecordRemove(*self);
  }
  return TRUE;
}
