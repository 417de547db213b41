#include "spooler/service/job_queue_scan.h"

#include <cerrno>
#include <set>

#include "registry/registry_tree.h"
#include "spooler/job_lifecycle.h"
#include "spooler/job_store.h"
#include "spooler/spooler_lock.h"

#include <signal.h>

namespace kelo::platform {
namespace {

bool ProcessIsGone(DWORD pid) { return pid != 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

void JobQueueRecover() {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return;
  for (auto& job : JobListLocked()) JobRecoverLocked(job);
}

std::vector<std::u16string> JobQueueScan() {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return {};
  std::set<std::u16string, RegistryNameLess> printers;
  for (auto& job : JobListLocked()) {
    if ((job.status & JOB_STATUS_SPOOLING) && ProcessIsGone(job.writerProcess)) {
      JobRemoveLocked(job.id);
      continue;
    }
    if (JobIsRunnable(job) || (job.status & JOB_STATUS_DELETING)) printers.insert(job.printer);
  }
  return {printers.begin(), printers.end()};
}

}  // namespace kelo::platform
