// The exported job calls: a job's record, its controls, and the list of a printer's jobs.
// A job belongs to the printer whose handle names it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "spooler/devmode_bytes.h"
#include "spooler/info_packer.h"
#include "spooler/job_lifecycle.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_handle.h"
#include "spooler/printer_store.h"
#include "spooler/service_kick.h"
#include "spooler/spool_result.h"
#include "spooler/spooler_lock.h"
#include "text/utf.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// The printer's jobs in queue order, which is the order they were submitted in.
std::vector<JobRecord> PrinterJobsLocked(const PrinterHandleObject& printer) {
  std::vector<JobRecord> jobs;
  // Copies out the jobs whose printer name matches this handle's printer, ignoring case. The
  // list's order is kept, so index i here is queue position i+1. This must run under the spooler
  // lock.
  for (auto& job : JobListLocked()) {
    if (Utf16EqualsIgnoringCase(job.printer, printer.name)) jobs.push_back(std::move(job));
  }
  return jobs;
}

// Each text call appends a string after the fixed records and stores its address in the record.
// Record writes the record at `offset` last, once every pointer is known. While measuring, the
// pointers are null and Record does nothing, but the string sizes are still counted.
void JobInfoFill(InfoPacker& packer, size_t offset, const JobRecord& job, DWORD position) {
  auto text = [&](const std::u16string& value) { return packer.String<char16_t>(std::u16string_view(value)); };
  JOB_INFO_1W info{};
  info.JobId = job.id;
  info.pPrinterName = text(job.printer);
  info.pMachineName = text(job.machine);
  info.pUserName = text(job.user);
  info.pDocument = text(job.document);
  info.pDatatype = text(job.datatype);
  // An empty status text becomes a null pStatus, not an empty string, so it takes no buffer space.
  info.pStatus = job.statusText.empty() ? nullptr : text(job.statusText);
  info.Status = job.status;
  info.Priority = job.priority;
  info.Position = position;
  info.TotalPages = job.totalPages;
  info.PagesPrinted = job.pagesPrinted;
  info.Submitted = job.submitted;
  packer.Record(offset, &info, sizeof info);
}

// Level 2 adds the job's settings record and its printer's driver.
void JobInfo2Fill(InfoPacker& packer, size_t offset, const JobRecord& job, DWORD position, const std::u16string& driver) {
  auto text = [&](const std::u16string& value) { return packer.String<char16_t>(std::u16string_view(value)); };
  JOB_INFO_2W info{};
  // The settings record is copied only when DevModeIsWhole accepts it, placed at DWORD alignment
  // ahead of the strings; otherwise pDevMode stays null.
  if (DevModeIsWhole(job.devMode)) {
    info.pDevMode = static_cast<LPDEVMODEW>(packer.Bytes(job.devMode.data(), job.devMode.size(), alignof(DWORD)));
  }
  info.JobId = job.id;
  info.pPrinterName = text(job.printer);
  info.pMachineName = text(job.machine);
  info.pUserName = text(job.user);
  info.pDocument = text(job.document);
  info.pNotifyName = text(job.user);
  info.pDatatype = text(job.datatype);
  info.pPrintProcessor = packer.String<char16_t>(kPrintProcessor);
  // Parameters are always an empty string, which still takes two bytes for its NUL.
  info.pParameters = text(u"");
  info.pDriverName = text(driver);
  info.pStatus = job.statusText.empty() ? nullptr : text(job.statusText);
  info.Status = job.status;
  info.Priority = job.priority;
  info.Position = position;
  info.TotalPages = job.totalPages;
  // The spool size is 64-bit; a job of 4 GiB or more reports 0xFFFFFFFF instead of wrapping.
  info.Size = static_cast<DWORD>(std::min<uint64_t>(job.spoolBytes, 0xFFFFFFFFu));
  info.Submitted = job.submitted;
  info.PagesPrinted = job.pagesPrinted;
  packer.Record(offset, &info, sizeof info);
}

std::u16string PrinterDriverName(const PrinterHandleObject& printer) {
  std::u16string driver;
  // Reads through the print database's own read call, not the spooler lock. A printer whose key
  // cannot be found yields an empty driver name.
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (PrinterHandleFindKey(tree, printer, key) == ERROR_SUCCESS) driver = PrinterRead(*key).driver;
    return ERROR_SUCCESS;
  });
  return driver;
}

// Whether the printer keeps its jobs once printed; false for a printer that is gone.
bool PrinterKeepsPrintedJobs(const PrinterHandleObject& printer) {
  bool keep = false;
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (PrinterHandleFindKey(tree, printer, key) == ERROR_SUCCESS) {
      // Assigning the masked attribute to a bool turns any set bit into true.
      keep = PrinterRead(*key).attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    }
    return ERROR_SUCCESS;
  });
  return keep;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto printer = PrinterHandleGetPrinter(hPrinter);
  // An unknown handle returns FALSE straight away, with no SpoolFail call here.
  if (!printer) return FALSE;
  if (!pcbNeeded) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (Level != 1 && Level != 2) return SpoolFail(ERROR_INVALID_LEVEL);
  // A null buffer is accepted only with a zero size, the usual size query. InfoDeliver then
  // reports the needed size in *pcbNeeded and fails with ERROR_INSUFFICIENT_BUFFER, since a record
  // is never empty.
  if (!pJob && cbBuf != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  // The driver is looked up before the spooler lock is taken, so the database read never runs
  // while that lock is held.
  const std::u16string driver = Level == 2 ? PrinterDriverName(*printer) : std::u16string();
  std::vector<JobRecord> jobs;
  {
    SpoolerLock lock(SpoolerLock::Mode::kShared);
    if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
    // The jobs are copied under a shared lock and packed after it is released, so the buffer is
    // filled from that snapshot.
    jobs = PrinterJobsLocked(*printer);
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].id != JobId) continue;
    // Position is 1-based: the printer's first queued job is position 1.
    const auto position = static_cast<DWORD>(i + 1);
    const DWORD error =
        InfoDeliver(pJob, cbBuf, pcbNeeded, Level == 2 ? sizeof(JOB_INFO_2W) : sizeof(JOB_INFO_1W), [&](InfoPacker& packer) {
          if (Level == 2) JobInfo2Fill(packer, 0, jobs[i], position, driver);
          else JobInfoFill(packer, 0, jobs[i], position);
        });
    return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
  }
  // A job id not found among this printer's jobs, including a job of another printer, gives
  // ERROR_INVALID_PARAMETER.
  return SpoolFail(ERROR_INVALID_PARAMETER);
}

KELO_IMPORT BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  auto printer = PrinterHandleGetPrinter(hPrinter);
  if (!printer) return FALSE;
  // The machine's one user owns every job, so the right to use the printer is enough.
  if (!(printer->granted & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER))) return SpoolFail(ERROR_ACCESS_DENIED);
  // Level 0 carries only the control command; level 1 also applies a JOB_INFO_1W before it.
  if (Level > 1) return SpoolFail(ERROR_INVALID_LEVEL);
  if (Level == 1 && !pJob) return SpoolFail(ERROR_INVALID_PARAMETER);
  // Read before the exclusive lock is taken, like the driver name in GetJobW.
  const bool keepPrinted = PrinterKeepsPrintedJobs(*printer);
  bool kick = false;
  {
    SpoolerLock lock(SpoolerLock::Mode::kExclusive);
    if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
    auto job = JobReadLocked(JobId);
    // A job that belongs to another printer is treated as unknown.
    if (!job || !Utf16EqualsIgnoringCase(job->printer, printer->name)) return SpoolFail(ERROR_INVALID_PARAMETER);
    if (Level == 1) {
      JOB_INFO_1W info;
      // The record is copied by value, but its string pointers still point into the caller's
      // memory, and JobApplyInfoLocked reads through them.
      std::memcpy(&info, pJob, sizeof info);
      // The record is applied before the command; if it fails, the command is not carried out and
      // nothing is saved.
      if (DWORD error = JobApplyInfoLocked(*job, info); error != ERROR_SUCCESS) return SpoolFail(error);
    }
    if (DWORD error = JobControlLocked(*job, Command, keepPrinted, kick); error != ERROR_SUCCESS) return SpoolFail(error);
  }
  // The service is woken only after the lock has been released.
  if (kick) ServiceKick();
  return TRUE;
}

KELO_IMPORT BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
  auto printer = PrinterHandleGetPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pcbNeeded || !pcReturned) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (Level != 1 && Level != 2) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!pJob && cbBuf != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  *pcReturned = 0;
  const std::u16string driver = Level == 2 ? PrinterDriverName(*printer) : std::u16string();
  const size_t recordSize = Level == 2 ? sizeof(JOB_INFO_2W) : sizeof(JOB_INFO_1W);
  std::vector<JobRecord> jobs;
  {
    SpoolerLock lock(SpoolerLock::Mode::kShared);
    if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
    jobs = PrinterJobsLocked(*printer);
  }
  // FirstJob is a 0-based index, clamped to the job count. Example: 5 jobs, FirstJob 3 and NoJobs
  // 10 give first 3 and count 2, positions 4 and 5. FirstJob 9 gives count 0.
  const size_t first = std::min<size_t>(FirstJob, jobs.size());
  const size_t count = std::min<size_t>(NoJobs, jobs.size() - first);
  // The fixed area holds count records back to back. With count 0 the total is 0, so InfoDeliver
  // succeeds with *pcbNeeded 0 and never touches the buffer.
  const DWORD error = InfoDeliver(pJob, cbBuf, pcbNeeded, count * recordSize, [&](InfoPacker& packer) {
    for (size_t i = 0; i < count; ++i) {
      const auto position = static_cast<DWORD>(first + i + 1);
      // Record i is written at i*recordSize, and all strings follow the last record.
      if (Level == 2) JobInfo2Fill(packer, i * recordSize, jobs[first + i], position, driver);
      else JobInfoFill(packer, i * recordSize, jobs[first + i], position);
    }
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  *pcReturned = static_cast<DWORD>(count);
  return TRUE;
}

}  // extern "C"
