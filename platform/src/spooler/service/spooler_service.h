// The spooler service: recovers the queue, loads the installed monitors, then runs a job
// runner for every printer with work, woken by the nudges of EndDocPrinter, SetJob and
// AddMonitor (and by a look at the queue every two seconds besides), loading monitors
// installed meanwhile. One service per machine root, held by a lock on
// ROOT/spooler/service.lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kelohost/unique_fd.h"
#include "registry/registry_tree.h"
#include "spooler/service/job_runner.h"
#include "spooler/service/monitor_host.h"
#include "spooler/service/port_locks.h"

namespace kelo::platform {

class SpoolerService {
 public:
  explicit SpoolerService(JobRetryPolicy policy) : policy_(policy) {}
  ~SpoolerService();
  SpoolerService(const SpoolerService&) = delete;
  SpoolerService& operator=(const SpoolerService&) = delete;

  // False with the last error when another service holds the machine
  // (ERROR_SERVICE_ALREADY_RUNNING) or the service cannot set up.
  bool Start();
  // Ends every runner (jobs being sent are queued again), closes the ports, shuts the
  // monitors down and unloads them.
  void Stop();

 private:
  void Loop();
  void Scan();

  const JobRetryPolicy policy_;
  MonitorHost monitors_;
  PortLocks ports_;
  std::map<std::u16string, std::unique_ptr<JobRunner>, RegistryNameLess> runners_;  // used by the loop thread only
  kelo::host::UniqueFd serviceLock_;
  kelo::host::UniqueFd socket_;
  kelo::host::UniqueFd stopRead_;
  kelo::host::UniqueFd stopWrite_;
  std::thread loop_;
};

}  // namespace kelo::platform
