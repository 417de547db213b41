/*
 * Requeues interrupted jobs after a start and decides which printers have work, always under the
 * spooler's exclusive lock. JobQueueScan reads the printer names from the print database first. It
 * then makes one pass over the jobs: jobs whose spooling process has ended, or whose printer no
 * longer exists, are removed, and the printers of the remaining runnable or deleting jobs are
 * collected, each name once.
 */
#include "spooler/service/job_queue_scan.h"

#include <cerrno>
#include <set>
#include <string>

#include "registry/registry_tree.h"
#include "spooler/job_lifecycle.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "spooler/spooler_lock.h"
#include "win32/debug.h"
#include "win32/errors.h"

#include <signal.h>

namespace kelo::platform {
namespace {

// A pid of 0 counts as alive. Signal 0 only probes the process, and only ESRCH means it is gone,
// so a permission error keeps the job.
bool ProcessIsGone(DWORD pid) { return pid != 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

void JobQueueRecover() {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return;
  for (auto& job : JobListLocked()) JobRecoverLocked(job);
}

std::vector<std::u16string> JobQueueScan() {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  // If the lock cannot be taken, no printers are reported and no job is touched.
  if (!lock.held()) return {};
  std::set<std::u16string, RegistryNameLess> existing;
  const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    for (const auto& printer : PrinterList(tree)) existing.insert(printer.name);
    return ERROR_SUCCESS;
  });
  // An unreadable database yields no printers, so no job is dropped because its printer merely
  // could not be listed.
  if (error != ERROR_SUCCESS) return {};
  std::set<std::u16string, RegistryNameLess> printers;
  for (auto& job : JobListLocked()) {
    // Checked before the printer test, so a dead writer's job goes whatever its printer.
    if ((job.status & JOB_STATUS_SPOOLING) && ProcessIsGone(job.writerProcess)) {
      JobRemoveLocked(job.id);
      continue;
    }
    // Deleting a printer takes its jobs along; one left without its printer can never print.
    if (!existing.contains(job.printer) && !(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING))) {
      OutputDebugStringA(("spooler: removing job " + std::to_string(job.id) + ", whose printer is gone\n").c_str());
      JobRemoveLocked(job.id);
      continue;
    }
    // Deleting jobs count too, so that their printer's runner gets to remove them.
    if (JobIsRunnable(job) || (job.status & JOB_STATUS_DELETING)) printers.insert(job.printer);
  }
  return {printers.begin(), printers.end()};
}

}  // namespace kelo::platform
