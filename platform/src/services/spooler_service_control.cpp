/*
 * Derives the spooler service's state from the shared service record and from whether its recorded
 * process still lives, and starts or stops that process. Start and stop each hold
 * ServiceRecordLock from reading the record through acting on it, so two callers cannot both
 * launch a process; status reads take no lock.
 */
#include "services/spooler_service_control.h"

#include <csignal>

#include "kelo_platform.h"
#include "services/service_launch.h"
#include "services/service_record.h"

namespace kelo::platform {
namespace {

// Starting loads every installed monitor; stopping waits for the jobs being sent to be
// queued again and the monitors to shut down.
constexpr DWORD kPendingWaitHintMs = 10000;

SERVICE_STATUS_PROCESS StatusOf(DWORD state, pid_t pid) {
  SERVICE_STATUS_PROCESS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  // Only a running service accepts stop; pending states show checkpoint 1 and a 10-second wait
  // hint, and a stopped service shows process id 0.
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  status.dwCheckPoint = pending ? 1 : 0;
  status.dwWaitHint = pending ? kPendingWaitHintMs : 0;
  status.dwProcessId = state == SERVICE_STOPPED ? 0 : static_cast<DWORD>(pid);
  return status;
}

SERVICE_STATUS_PROCESS StatusFrom(const std::optional<ServiceRecord>& record) {
  // Children this process started that have since ended are collected before the recorded process
  // is checked.
  ServiceProcessesReap();
  if (!record || !ProcessIdentityLives(record->process)) return StatusOf(SERVICE_STOPPED, 0);
  const pid_t pid = record->process.pid;
  if (record->stopping) return StatusOf(SERVICE_STOP_PENDING, pid);
  // The process lives and was not asked to stop, so the service counts as running once it answers
  // and as starting until then.
  return StatusOf(KeloSpoolerServiceRunning() ? SERVICE_RUNNING : SERVICE_START_PENDING, pid);
}

}  // namespace

SERVICE_STATUS_PROCESS SpoolerServiceStatus() { return StatusFrom(ServiceRecordRead()); }

DWORD SpoolerServiceStart() {
  const ServiceRecordLock lock;
  if (StatusFrom(ServiceRecordRead()).dwCurrentState != SERVICE_STOPPED) return ERROR_SERVICE_ALREADY_RUNNING;
  const auto started = ServiceProcessLaunch();
  if (!started) return GetLastError();
  return ServiceRecordWrite({*started, false}) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

DWORD SpoolerServiceStop(SERVICE_STATUS_PROCESS* status) {
  const ServiceRecordLock lock;
  auto record = ServiceRecordRead();
  *status = StatusFrom(record);
  if (status->dwCurrentState == SERVICE_STOPPED) return ERROR_SERVICE_NOT_ACTIVE;
  if (status->dwCurrentState != SERVICE_RUNNING) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  // The record is present here, because only a missing or dead record gives stopped; stopping is
  // written before the signal, so a status read meanwhile shows stop pending.
  record->stopping = true;
  if (!ServiceRecordWrite(*record)) return ERROR_CANTWRITE;
  if (kill(record->process.pid, SIGTERM) != 0) {
    *status = StatusFrom(ServiceRecordRead());
    return ERROR_SERVICE_NOT_ACTIVE;  // it ended meanwhile
  }
  *status = StatusOf(SERVICE_STOP_PENDING, record->process.pid);
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
