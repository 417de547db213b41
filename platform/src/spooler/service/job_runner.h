// One printer's jobs, sent to its port one at a time in the order they were submitted, on a
// thread of its own. The port is opened through the driver's language monitor on the first
// job and stays open until the runner stops or the printer changes. Each job goes through
// pfnStartDocPort, pfnWritePort in chunks of varying size, and pfnEndDocPort; a port that
// fails is tried again every second, with the reason as the job's status text, until it
// works, the job is cancelled or the service stops. A job the monitor restarts goes on after
// its printed pages once the policy's delay has passed. A spool file that is not what was
// spooled fails its job. On a printer that checks paper the driver is asked first
// (DevQueryPrintEx); a job it refuses is held with its message until resumed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "spooler/job_lifecycle.h"
#include "spooler/service/monitor_host.h"
#include "spooler/service/port_locks.h"

namespace kelo::platform {

class JobRunner {
 public:
  JobRunner(std::u16string printer, MonitorHost& monitors, PortLocks& ports, JobRetryPolicy policy);
  // Stops the runner and waits for its thread.
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Tells it to look at the queue now.
  void Wake();
  // Asks it to stop: a job being sent is cut short at the next chunk, ended at the port
  // and queued again; then the port is closed.
  void Stop();
  // True once its thread has ended (stopped, or its printer is gone).
  bool finished() const { return finished_; }

 private:
  // What the runner needs to know of its printer, read afresh for every job.
  struct PrinterView {
    std::u16string name;
    std::u16string port;
    std::u16string monitor;  // the driver's language monitor
    uint64_t keyId = 0;
    bool keepPrinted = false;
    bool checkPaper = false;  // PRINTER_ATTRIBUTE_ENABLE_DEVQ: the driver is asked before each job
  };

  struct OpenPort {
    LoadedMonitor* monitor = nullptr;
    HANDLE handle = nullptr;
    std::u16string port;
    std::u16string monitorName;
    uint64_t printerKeyId = 0;
  };

  enum class Claim { kJob, kNone, kPrinterGone };

  // The runner's printer as it is now; nothing once it is gone.
  static std::optional<PrinterView> PrinterLookup(const std::u16string& name);

  void Run();
  Claim ClaimNext(PrinterView& printer, JobRecord& job);
  void RunJob(const PrinterView& printer, const JobRecord& job);
  // Holds the job with the driver's message when its paper check fails; true when held.
  static bool PaperHold(const PrinterView& printer, const JobRecord& job);
  bool PortOpen(const PrinterView& printer, std::u16string& problem);
  void PortClose();
  JobRunEnd Feed(const PrinterView& printer, const JobRecord& job, std::u16string& problem);
  // Hands bytes [from, to) of the open spool file to the port; kSent when all went.
  JobRunEnd FeedRange(const PrinterView& printer, DWORD jobId, int fd, uint64_t from, uint64_t to, std::u16string& problem);
  // Ends the retrying state of a run that got going again.
  static void RetryClear(DWORD jobId);
  // Whether the run must end before the next chunk, and how.
  bool Interrupted(DWORD jobId, JobRunEnd& end);
  // Shows the reason as the job's status and waits a retry interval. Nothing when the run
  // should try again; else how it ends (cancelled, or the runner stops).
  std::optional<JobRunEnd> RetryWait(DWORD jobId, std::u16string_view reason);
  // True when the job waits for a retry.
  bool Settle(const PrinterView& printer, DWORD jobId, JobRunEnd end, std::u16string_view reason);
  // Waits until stopped or the time is up; true when stopped.
  bool WaitStop(std::chrono::milliseconds time);
  bool StopRequested();

  const std::u16string printer_;
  MonitorHost& monitors_;
  PortLocks& ports_;
  const JobRetryPolicy policy_;
  OpenPort port_;

  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stopping_ = false;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace kelo::platform
