#include "spooler/service/job_runner.h"

#include <cerrno>
#include <string>
#include <vector>

#include "spooler/driver_store.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "spooler/service/chunk_sizes.h"
#include "spooler/service/usb_port_monitor.h"
#include "spooler/spooler_lock.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/spool.h"

#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

constexpr std::chrono::milliseconds kIdleWait{2000};
constexpr std::chrono::milliseconds kRetryDelay{1000};

std::u16string WithError(std::u16string_view what, DWORD error) {
  return std::u16string(what) + u" (error " + Utf16FromUtf8(std::to_string(error)) + u")";
}

}  // namespace

std::optional<JobRunner::PrinterView> JobRunner::PrinterLookup(const std::u16string& name) {
  std::optional<PrinterView> view;
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key = PrinterKeyFind(tree, name);
    if (!key) return ERROR_SUCCESS;
    const PrinterRecord printer = PrinterRead(*key);
    auto driver = DriverFind(tree, printer.driver);
    view = PrinterView{printer.name, printer.port, driver ? driver->monitor : u"", printer.keyId,
                       (printer.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0};
    return ERROR_SUCCESS;
  });
  return view;
}

JobRunner::JobRunner(std::u16string printer, MonitorHost& monitors, PortLocks& ports)
    : printer_(std::move(printer)), monitors_(monitors), ports_(ports), thread_([this] { Run(); }) {}

JobRunner::~JobRunner() {
  Stop();
  thread_.join();
}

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
  return wake_.wait_for(guard, time, [this] { return stopping_; });
}

void JobRunner::Run() {
  while (!StopRequested()) {
    PrinterView printer;
    JobRecord job;
    const Claim claim = ClaimNext(printer, job);
    if (claim == Claim::kPrinterGone) break;
    if (claim == Claim::kJob) {
      RunJob(printer, job);
      continue;
    }
    std::unique_lock guard(lock_);
    wake_.wait_for(guard, kIdleWait, [this] { return stopping_ || woken_; });
    woken_ = false;
  }
  PortClose();
  finished_ = true;
}

JobRunner::Claim JobRunner::ClaimNext(PrinterView& printer, JobRecord& job) {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return Claim::kNone;
  auto current = PrinterLookup(printer_);
  if (!current) return Claim::kPrinterGone;
  printer = std::move(*current);
  for (auto& queued : JobListLocked()) {
    if (!Utf16EqualsIgnoringCase(queued.printer, printer.name)) continue;
    if ((queued.status & JOB_STATUS_DELETING) && !(queued.status & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING))) {
      JobRemoveLocked(queued.id);
      continue;
    }
    if (!JobIsRunnable(queued)) continue;
    if (!JobBeginRunLocked(queued)) return Claim::kNone;
    job = std::move(queued);
    return Claim::kJob;
  }
  return Claim::kNone;
}

void JobRunner::RunJob(const PrinterView& printer, const JobRecord& job) {
  std::lock_guard portGuard(ports_.For(printer.port));
  std::u16string problem;
  while (true) {
    problem.clear();
    if (PortOpen(printer, problem)) {
      std::u16string printerName = printer.name;
      std::u16string document = job.document;
      std::u16string datatype = job.datatype;
      DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
      SetLastError(ERROR_SUCCESS);
      if (port_.monitor->table->pfnStartDocPort(port_.handle, printerName.data(), job.id, 1, reinterpret_cast<LPBYTE>(&info))) break;
      problem = WithError(u"The port " + printer.port + u" did not start the document", GetLastError());
    }
    if (auto end = RetryWait(job.id, problem)) {
      Settle(printer, job.id, *end, u"");
      return;
    }
  }
  problem.clear();
  const JobRunEnd end = Feed(printer, job.id, problem);
  port_.monitor->table->pfnEndDocPort(port_.handle);
  Settle(printer, job.id, end, problem);
}

bool JobRunner::PortOpen(const PrinterView& printer, std::u16string& problem) {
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
  if (!monitor->table->pfnOpenPortEx(monitor->handle, UsbPortMonitorHandle(), port.data(), name.data(), &handle, UsbPortMonitorTable())) {
    problem = WithError(u"The port " + port + u" cannot be opened", GetLastError());
    return false;
  }
  port_ = OpenPort{monitor, handle, printer.port, printer.monitor, printer.keyId};
  return true;
}

void JobRunner::PortClose() {
  if (port_.handle) port_.monitor->table->pfnClosePort(port_.handle);
  port_ = OpenPort{};
}

JobRunEnd JobRunner::Feed(const PrinterView& printer, DWORD jobId, std::u16string& problem) {
  const int fd = open(JobDataHostPath(jobId).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = u"The spool file of the job is missing";
    return JobRunEnd::kUnreadable;
  }
  ChunkSizes sizes(jobId);
  std::vector<uint8_t> buffer(kMaxChunkSize);
  bool retrying = false;
  JobRunEnd end = JobRunEnd::kSent;
  while (!Interrupted(jobId, end)) {
    ssize_t got;
    do {
      got = read(fd, buffer.data(), sizes.Next());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      if (got < 0) problem = u"The spool file of the job cannot be read";
      end = got == 0 ? JobRunEnd::kSent : JobRunEnd::kUnreadable;
      break;
    }
    size_t offset = 0;
    while (offset < static_cast<size_t>(got)) {
      DWORD written = 0;
      const auto left = static_cast<DWORD>(got - static_cast<ssize_t>(offset));
      SetLastError(ERROR_SUCCESS);
      if (port_.monitor->table->pfnWritePort(port_.handle, buffer.data() + offset, left, &written) && written > 0) {
        offset += std::min(written, left);
        if (retrying) {
          SpoolerLock lock(SpoolerLock::Mode::kExclusive);
          if (auto job = JobReadLocked(jobId)) {
            job->status &= ~JOB_STATUS_ERROR;
            job->statusText.clear();
            JobWriteLocked(*job, false);
          }
          retrying = false;
        }
        continue;
      }
      const DWORD error = GetLastError();
      if (Interrupted(jobId, end)) {
        close(fd);
        return end;
      }
      if (auto stop = RetryWait(jobId, WithError(u"The port " + printer.port + u" did not take the data", error))) {
        close(fd);
        return *stop;
      }
      retrying = true;
    }
  }
  close(fd);
  return end;
}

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
  if (WaitStop(kRetryDelay)) return JobRunEnd::kStopped;
  return std::nullopt;
}

void JobRunner::Settle(const PrinterView& printer, DWORD jobId, JobRunEnd end, std::u16string_view reason) {
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (auto job = JobReadLocked(jobId)) JobEndRunLocked(*job, end, printer.keepPrinted, reason);
}

}  // namespace kelo::platform
