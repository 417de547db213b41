/*
 * Runs one printer's queue on its own thread. Run claims the next runnable job under the spooler
 * lock and checks paper if asked. RunJob then starts the document at the port opened through the
 * language monitor, feeds it in chunks and settles how the run ended. port_ is used only from the
 * runner's thread, while lock_ and wake_ carry Wake and Stop in from other threads. Each change to
 * a job rereads it under an exclusive SpoolerLock first, since it may have been cancelled or
 * restarted meanwhile.
 */
#include "spooler/service/job_runner.h"

#include <cerrno>
#include <string>
#include <vector>

#include "kelohost/unique_fd.h"
#include "spooler/driver_store.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "spooler/service/chunk_sizes.h"
#include "spooler/service/paper_check.h"
#include "spooler/service/usb_port_monitor.h"
#include "spooler/spool_checksum.h"
#include "spooler/spooler_lock.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/spool.h"

#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// How long an idle runner sleeps before rescanning the queue when nobody wakes it.
constexpr std::chrono::milliseconds kIdleWait{2000};
// Pause between attempts at a port that refused to open, start a document or take data.
constexpr std::chrono::milliseconds kRetryDelay{1000};

std::u16string WithError(std::u16string_view what, DWORD error) {
  return std::u16string(what) + u" (error " + Utf16FromUtf8(std::to_string(error)) + u")";
}

}  // namespace

// Runs inside a database read, and the view stays empty when the printer's key is gone. A driver
// that cannot be found leaves the monitor empty, so PortOpen reports it rather than this lookup
// failing.
std::optional<JobRunner::PrinterView> JobRunner::PrinterLookup(const std::u16string& name) {
  std::optional<PrinterView> view;
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key = PrinterKeyFind(tree, name);
    if (!key) return ERROR_SUCCESS;
    const PrinterRecord printer = PrinterRead(*key);
    auto driver = DriverFind(tree, printer.driver);
    view = PrinterView{printer.name,
                       printer.port,
                       driver ? driver->monitor : u"",
                       printer.keyId,
                       (printer.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0,
                       (printer.attributes & PRINTER_ATTRIBUTE_ENABLE_DEVQ) != 0};
    return ERROR_SUCCESS;
  });
  return view;
}

// thread_ is the last member, so every other member is initialised before Run starts on the new
// thread.
JobRunner::JobRunner(std::u16string printer, MonitorHost& monitors, PortLocks& ports, JobRetryPolicy policy)
    : printer_(std::move(printer)), monitors_(monitors), ports_(ports), policy_(policy), thread_([this] { Run(); }) {}

// Stop comes before join so that an idle or retrying runner wakes at once. Run closes the port
// itself before the thread ends.
JobRunner::~JobRunner() {
  Stop();
  thread_.join();
}

// woken_ stays set until Run's idle wait consumes it, so a wake that arrives during a job makes
// the next wait return at once.
void JobRunner::Wake() {
  std::lock_guard guard(lock_);
  woken_ = true;
  wake_.notify_all();
}

void JobRunner::Stop() {
  std::lock_guard guard(lock_);
  stopping_ = true;
  wake_.notify_all();
}

bool JobRunner::StopRequested() {
  std::lock_guard guard(lock_);
  return stopping_;
}

bool JobRunner::WaitStop(std::chrono::milliseconds time) {
  std::unique_lock guard(lock_);
  // Returns the predicate's value, so a stop already requested returns true without waiting.
  return wake_.wait_for(guard, time, [this] { return stopping_; });
}

void JobRunner::Run() {
  while (!StopRequested()) {
    PrinterView printer;
    JobRecord job;
    const Claim claim = ClaimNext(printer, job);
    // The printer was deleted: the loop ends, the port is closed and finished() turns true.
    if (claim == Claim::kPrinterGone) break;
    if (claim == Claim::kJob) {
      // After a claimed job, the loop looks for the next one at once instead of waiting.
      if (!PaperHold(printer, job)) RunJob(printer, job);
      continue;
    }
    std::unique_lock guard(lock_);
    wake_.wait_for(guard, kIdleWait, [this] { return stopping_ || woken_; });
    // Cleared after every wait, whether it ended by a wake, a stop or a timeout.
    woken_ = false;
  }
  PortClose();
  finished_ = true;
}

JobRunner::Claim JobRunner::ClaimNext(PrinterView& printer, JobRecord& job) {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  // A lock not taken counts as no work, so Run waits and tries again.
  if (!lock.held()) return Claim::kNone;
  auto current = PrinterLookup(printer_);
  if (!current) return Claim::kPrinterGone;
  printer = std::move(*current);
  for (auto& queued : JobListLocked()) {
    // The list holds jobs of all printers. Only this printer's jobs, matched ignoring case, are
    // considered, in the order JobListLocked gives.
    if (!Utf16EqualsIgnoringCase(queued.printer, printer.name)) continue;
    // A cancelled job that no run or writer still owns is removed here rather than claimed.
    if ((queued.status & JOB_STATUS_DELETING) && !(queued.status & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING))) {
      JobRemoveLocked(queued.id);
      continue;
    }
    if (!JobIsRunnable(queued)) continue;
    // If the first runnable job cannot be marked as running, nothing is claimed this round, so a
    // later job never overtakes it.
    if (!JobBeginRunLocked(queued)) return Claim::kNone;
    job = std::move(queued);
    return Claim::kJob;
  }
  return Claim::kNone;
}

bool JobRunner::PaperHold(const PrinterView& printer, const JobRecord& job) {
  if (!printer.checkPaper) return false;
  // The driver reads the printer through the spooler, so it is asked without the lock.
  std::u16string message;
  // A passing check means the job runs now.
  if (PaperCheckPasses(printer.name, job, message)) return false;
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  auto held = JobReadLocked(job.id);
  // The job vanished while the driver was asked. Returning true keeps it from being run.
  if (!held) return true;
  // Cancelled meanwhile: removed instead of held.
  if (held->status & JOB_STATUS_DELETING) {
    JobRemoveLocked(held->id);
    return true;
  }
  JobHoldForPaperLocked(*held, message);
  return true;
}

void JobRunner::RunJob(const PrinterView& printer, const JobRecord& job) {
  // The port lock is held for the whole document, so printers sharing a port never interleave
  // their data.
  std::unique_lock portGuard(ports_.For(printer.port));
  std::u16string problem;
  bool retried = false;
  while (true) {
    problem.clear();
    if (PortOpen(printer, problem)) {
      // DOC_INFO_1W and pfnStartDocPort take non-const pointers, hence the local copies.
      std::u16string printerName = printer.name;
      std::u16string document = job.document;
      std::u16string datatype = job.datatype;
      DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
      // With the error cleared first, a monitor that fails without setting one shows error 0 in
      // the status text.
      SetLastError(ERROR_SUCCESS);
      if (port_.monitor->table->pfnStartDocPort(port_.handle, printerName.data(), job.id, 1, reinterpret_cast<LPBYTE>(&info))) break;
      problem = WithError(u"The port " + printer.port + u" did not start the document", GetLastError());
    }
    // RetryWait returns an end only when the job was cancelled or the runner is stopping. The run
    // is then settled with no problem text.
    if (auto end = RetryWait(job.id, problem)) {
      Settle(printer, job.id, *end, u"");
      return;
    }
    retried = true;
  }
  // The retries left the job in its error state, which is cleared now that the document has
  // started.
  if (retried) RetryClear(job.id);
  problem.clear();
  const JobRunEnd end = Feed(printer, job, problem);
  // EndDocPort follows whatever Feed returned, so every started document is ended at the port.
  port_.monitor->table->pfnEndDocPort(port_.handle);
  // Unless the job now waits for a retry, the runner moves on at once.
  if (!Settle(printer, job.id, end, problem)) return;
  // The printer had a fault: give it time before the job (and the queue behind it) goes on.
  portGuard.unlock();
  // The port lock was released first, so other printers on the port can print during the delay.
  WaitStop(std::chrono::seconds(policy_.delaySeconds));
}

bool JobRunner::PortOpen(const PrinterView& printer, std::u16string& problem) {
  // An open port is reused only while printer key, port name and monitor name all match. A printer
  // deleted and added again under the same name has a new key, so its port is reopened.
  if (port_.handle && port_.printerKeyId == printer.keyId && port_.port == printer.port && port_.monitorName == printer.monitor) {
    return true;
  }
  PortClose();
  if (printer.monitor.empty()) {
    problem = u"The driver of " + printer.name + u" names no language monitor to send the job through";
    return false;
  }
  LoadedMonitor* monitor = monitors_.Get(printer.monitor, problem);
  if (!monitor) return false;
  std::u16string port = printer.port;
  std::u16string name = printer.name;
  HANDLE handle = nullptr;
  SetLastError(ERROR_SUCCESS);
  // The language monitor is given the USB port monitor's handle and table as the layer beneath it.
  if (!monitor->table->pfnOpenPortEx(monitor->handle, UsbPortMonitorHandle(), port.data(), name.data(), &handle, UsbPortMonitorTable())) {
    problem = WithError(u"The port " + port + u" cannot be opened", GetLastError());
    return false;
  }
  // Recorded only on success, so after a failed open port_ stays empty and the next attempt opens
  // afresh.
  port_ = OpenPort{monitor, handle, printer.port, printer.monitor, printer.keyId};
  return true;
}

void JobRunner::PortClose() {
  // Resetting port_ also clears its handle, so a closed port is never taken as open.
  if (port_.handle) port_.monitor->table->pfnClosePort(port_.handle);
  port_ = OpenPort{};
}

JobRunEnd JobRunner::Feed(const PrinterView& printer, const JobRecord& job, std::u16string& problem) {
  // UniqueFd closes the spool file on every return.
  const kelo::host::UniqueFd data(open(JobDataHostPath(job.id).c_str(), O_RDONLY | O_CLOEXEC));
  if (!data) {
    problem = u"The spool file of the job is missing";
    return JobRunEnd::kUnreadable;
  }
  const int fd = data.get();
  // Non-empty text means the file is not what was spooled, so the job fails before anything is
  // sent.
  problem = SpoolFileDamage(job, fd);
  if (!problem.empty()) return JobRunEnd::kUnreadable;
  // A run that goes on after printed pages sends the preamble, then the pages not printed.
  const uint64_t resume = JobResumeOffset(job);
  JobRunEnd end = JobRunEnd::kSent;
  if (resume > 0) {
    // The preamble runs up to the first page offset. A resume offset of UINT64_MAX sends the
    // preamble alone.
    end = FeedRange(printer, job.id, fd, 0, job.pageOffsets.front(), problem);
    if (end == JobRunEnd::kSent && resume != UINT64_MAX) end = FeedRange(printer, job.id, fd, resume, UINT64_MAX, problem);
  } else {
    // UINT64_MAX as the end means reading until pread reports end of file.
    end = FeedRange(printer, job.id, fd, 0, UINT64_MAX, problem);
  }
  return end;
}

JobRunEnd JobRunner::FeedRange(const PrinterView& printer, DWORD jobId, int fd, uint64_t from, uint64_t to, std::u16string& problem) {
  // Seeded with the job id, so each range of the same job starts the same size sequence.
  ChunkSizes sizes(jobId);
  std::vector<uint8_t> buffer(kMaxChunkSize);
  bool retrying = false;
  JobRunEnd end = JobRunEnd::kSent;
  uint64_t at = from;
  // Checked before every chunk, so a stop, cancel or restart takes effect within one chunk.
  while (at < to && !Interrupted(jobId, end)) {
    // For example, for a 300-byte preamble with sizes.Next() giving 1000, want is 300.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizes.Next(), to - at));
    ssize_t got;
    do {
      got = pread(fd, buffer.data(), want, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    // End of file before `to` counts as sent, which is how the open-ended range finishes.
    if (got <= 0) {
      if (got < 0) problem = u"The spool file of the job cannot be read";
      end = got == 0 ? JobRunEnd::kSent : JobRunEnd::kUnreadable;
      break;
    }
    at += static_cast<uint64_t>(got);
    size_t offset = 0;
    // A chunk is offered until the port has taken all of it. A partial write advances offset by
    // what was written, capped at what was offered.
    while (offset < static_cast<size_t>(got)) {
      DWORD written = 0;
      const auto left = static_cast<DWORD>(got - static_cast<ssize_t>(offset));
      SetLastError(ERROR_SUCCESS);
      // A call that succeeds but writes zero bytes counts as a failure, so a stalled port goes
      // through the retry path rather than looping.
      if (port_.monitor->table->pfnWritePort(port_.handle, buffer.data() + offset, left, &written) && written > 0) {
        offset += std::min(written, left);
        // The first success after failures clears the job's error state, once.
        if (retrying) RetryClear(jobId);
        retrying = false;
        continue;
      }
      const DWORD error = GetLastError();
      // A cancel, stop or restart during failures ends the run before another retry status is
      // written.
      if (Interrupted(jobId, end)) return end;
      if (auto stop = RetryWait(jobId, WithError(u"The port " + printer.port + u" did not take the data", error))) return *stop;
      retrying = true;
    }
  }
  return end;
}

void JobRunner::RetryClear(DWORD jobId) {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (auto job = JobReadLocked(jobId)) {
    job->status &= ~JOB_STATUS_ERROR;
    job->statusText.clear();
    JobWriteLocked(*job, false);
  }
}

// A stop outranks the job's own state. The shared lock is enough because the job is only read.
bool JobRunner::Interrupted(DWORD jobId, JobRunEnd& end) {
  if (StopRequested()) {
    end = JobRunEnd::kStopped;
    return true;
  }
  SpoolerLock lock(SpoolerLock::Mode::kShared);
  auto job = JobReadLocked(jobId);
  if (!job || (job->status & JOB_STATUS_DELETING)) {
    end = JobRunEnd::kDeleted;
    return true;
  }
  if (job->status & JOB_STATUS_RESTART) {
    end = JobRunEnd::kRestart;
    return true;
  }
  return false;
}

std::optional<JobRunEnd> JobRunner::RetryWait(DWORD jobId, std::u16string_view reason) {
  {
    SpoolerLock lock(SpoolerLock::Mode::kExclusive);
    auto job = JobReadLocked(jobId);
    if (!job || (job->status & JOB_STATUS_DELETING)) return JobRunEnd::kDeleted;
    JobMarkRetryingLocked(*job, reason);
  }
  // The lock is released before the pause, so the job can be cancelled while the runner waits.
  if (WaitStop(kRetryDelay)) return JobRunEnd::kStopped;
  return std::nullopt;
}

bool JobRunner::Settle(const PrinterView& printer, DWORD jobId, JobRunEnd end, std::u16string_view reason) {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  auto job = JobReadLocked(jobId);
  // A job gone by now is not settled, and false is returned.
  return job && JobEndRunLocked(*job, end, printer.keepPrinted, reason, policy_);
}

}  // namespace kelo::platform
