/*
 * Spools a document as a job, which is a record plus a data file. DocumentStartLocked allocates
 * the job, creates the data file, and keeps the open file, byte count and running checksum in the
 * handle's SpoolingDocument. Page starts and writes then work on that state. DocumentEndLocked
 * flushes the file and seals the record with the final length and checksum, while
 * DocumentAbortLocked removes the job instead. Cancellation shows up in the record, as
 * JOB_STATUS_DELETING or as its absence, and the record is reread only when its file has changed.
 */
#include "spooler/document_spool.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include "files/errno_map.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_defaults.h"
#include "spooler/printer_store.h"
#include "spooler/service_kick.h"
#include "spooler/spool_checksum.h"
#include "spooler/spool_result.h"
#include "spooler/spooler_lock.h"
#include "text/utf.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

SYSTEMTIME UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  SYSTEMTIME time{};
  // tm counts years from 1900 and months from 0, whereas SYSTEMTIME holds the full year and counts
  // months from 1; both count weekdays from Sunday as 0.
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec);
  time.wMilliseconds = static_cast<WORD>(millis);
  return time;
}

std::u16string UserName() {
  char buffer[1024];
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) return Utf16FromUtf8(found->pw_name);
  return u"User";
}

std::u16string MachineName() {
  char host[256] = {};
  // One byte is left out of the zeroed buffer, so even a truncated name ends in NUL. The result is
  // prefixed with two backslashes.
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return u"\\\\LOCALHOST";
  std::u16string name = u"\\\\" + Utf16FromUtf8(host);
  for (auto& unit : name) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return name;
}

// Identity of the record file as it is now: any rewrite (a new file renamed into place)
// changes it. 0 when the record is gone.
uint64_t RecordStamp(DWORD jobId) {
  struct stat info {};
  if (stat(JobRecordHostPath(jobId).c_str(), &info) != 0) return 0;
  // Combines the inode number with the status-change time to the nanosecond, so a file renamed
  // into place or rewritten in place gives a different stamp.
  return (static_cast<uint64_t>(info.st_ino) * 1000003u) ^ static_cast<uint64_t>(info.st_ctim.tv_sec) * 1000000000u ^
         static_cast<uint64_t>(info.st_ctim.tv_nsec) ^ 1u;
}

// Whether the job was cancelled (or its printer deleted) since it was last looked at.
bool DocumentCancelled(SpoolingDocument& document) {
  if (document.cancelled) return true;
  const uint64_t stamp = RecordStamp(document.jobId);
  // The record is read again only when its file has changed since it was last seen; the read
  // happens under the shared lock.
  if (stamp != document.recordSeen) {
    SpoolerLock lock(SpoolerLock::Mode::kShared);
    auto job = JobReadLocked(document.jobId);
    document.cancelled = !job || (job->status & JOB_STATUS_DELETING);
    document.recordSeen = RecordStamp(document.jobId);
  }
  return document.cancelled;
}

}  // namespace

DWORD DocumentStartLocked(PrinterHandleObject& handle, const DocumentRequest& request) {
  if (handle.document) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  if (!(handle.granted & PRINTER_ACCESS_USE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  JobRecord job;
  // An empty datatype means RAW, and RAW, in any letter case, is the only datatype accepted.
  job.datatype = request.datatype.empty() ? std::u16string(kDatatypeRaw) : request.datatype;
  if (!Utf16EqualsIgnoringCase(job.datatype, kDatatypeRaw)) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return 0;
  }
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  DWORD defaultPriority = 0;
  DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, handle, key); found != ERROR_SUCCESS) return found;
    const PrinterRecord printer = PrinterRead(*key);
    defaultPriority = printer.defaultPriority;
    // The job's settings: those the handle was opened with, else the printer's defaults.
    job.devMode = handle.devMode;
    // The user's own record for this printer is tried before the printer's stored one.
    if (job.devMode.empty()) job.devMode = PrinterUserDevModeRead(tree, printer.name);
    if (job.devMode.empty()) job.devMode = printer.devMode;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  job.id = JobIdAllocateLocked();
  if (job.id == 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  const std::string dataPath = JobDataHostPath(job.id);
  // O_EXCL makes the open fail rather than reuse a data file already present under this id;
  // O_APPEND keeps every write at the end.
  kelo::host::UniqueFd data(open(dataPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
  if (!data) {
    SetLastError(ErrnoToWin32ForPath(errno, dataPath));
    return 0;
  }
  job.printer = handle.name;
  job.document = request.name;
  job.user = UserName();
  job.machine = MachineName();
  job.status = JOB_STATUS_SPOOLING;
  job.priority = defaultPriority != NO_PRIORITY ? defaultPriority : DEF_PRIORITY;
  job.submitted = UtcNow();
  job.writerProcess = static_cast<DWORD>(getpid());
  // Because the data file already exists, a failed record write closes it first and then removes
  // the job by id.
  if (!JobWriteLocked(job, false)) {
    data.Reset();
    JobRemoveLocked(job.id);
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  // recordSeen starts at the stamp of the record just written, so the job's own creation does not
  // look like a change; bytes start at 0 and the checksum at its start value.
  handle.document = SpoolingDocument{job.id, std::move(data), RecordStamp(job.id), false, 0, kSpoolChecksumStart};
  return job.id;
}

BOOL DocumentPageStartLocked(PrinterHandleObject& handle) {
  if (!handle.document) return SpoolFail(ERROR_SPL_NO_STARTDOC);
  SpoolingDocument& document = *handle.document;
  // The cheap stamp check runs first; the record is then read again under the exclusive lock,
  // since it may have changed in between.
  if (DocumentCancelled(document)) return SpoolFail(ERROR_PRINT_CANCELLED);
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
  auto job = JobReadLocked(document.jobId);
  if (!job || (job->status & JOB_STATUS_DELETING)) {
    document.cancelled = true;
    return SpoolFail(ERROR_PRINT_CANCELLED);
  }
  ++job->totalPages;
  // A restarted job resumes at the first page not printed, from here in the file.
  job->pageOffsets.push_back(document.bytes);
  if (!JobWriteLocked(*job, false)) return SpoolFail(ERROR_GEN_FAILURE);
  // Stamps the record this call just wrote, so the next DocumentCancelled does not reread it for
  // this change alone.
  document.recordSeen = RecordStamp(document.jobId);
  return TRUE;
}

BOOL DocumentWriteLocked(PrinterHandleObject& handle, const void* data, DWORD size, DWORD* written) {
  if (!handle.document) return SpoolFail(ERROR_SPL_NO_STARTDOC);
  if (!written) return SpoolFail(RPC_X_NULL_REF_POINTER);
  *written = 0;
  if (size > 0 && !data) return SpoolFail(ERROR_INVALID_PARAMETER);
  SpoolingDocument& document = *handle.document;
  if (DocumentCancelled(document)) return SpoolFail(ERROR_PRINT_CANCELLED);
  const auto* bytes = static_cast<const uint8_t*>(data);
  DWORD done = 0;
  // write may take fewer bytes than asked, so the loop continues from where it stopped and retries
  // on EINTR.
  while (done < size) {
    const ssize_t put = write(document.data.get(), bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    // On failure, *written reports the bytes already in the file; a write that takes nothing and
    // reports no error becomes ERROR_WRITE_FAULT.
    if (put <= 0) {
      *written = done;
      return SpoolFail(put < 0 ? ErrnoToWin32(errno) : ERROR_WRITE_FAULT);
    }
    // The checksum and byte count cover only the bytes write took, so they match the file.
    // Example: a 10-byte call taken as 6 then 4 adds both pieces in order.
    document.checksum = SpoolChecksumAdd(document.checksum, bytes + done, static_cast<size_t>(put));
    document.bytes += static_cast<uint64_t>(put);
    done += static_cast<DWORD>(put);
  }
  *written = done;
  return TRUE;
}

BOOL DocumentEndLocked(PrinterHandleObject& handle) {
  if (!handle.document) return SpoolFail(ERROR_SPL_NO_STARTDOC);
  // The handle loses its document before anything can fail, so every return below leaves it free
  // to start another document.
  SpoolingDocument document = std::move(*handle.document);
  handle.document.reset();
  // The data reaches the disk before the job is marked ready, so a ready job is whole.
  const bool flushed = fsync(document.data.get()) == 0;
  document.data.Reset();
  {
    SpoolerLock lock(SpoolerLock::Mode::kExclusive);
    if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
    auto job = JobReadLocked(document.jobId);
    if (!job) return TRUE;  // removed with its printer
    if (job->status & JOB_STATUS_DELETING) {
      JobRemoveLocked(job->id);
      return TRUE;
    }
    job->status &= ~JOB_STATUS_SPOOLING;
    job->writerProcess = 0;
    job->spoolSealed = true;
    job->spoolBytes = document.bytes;
    job->spoolChecksum = document.checksum;
    // If fsync failed, the record is not rewritten, so on disk the job stays marked as spooling.
    if (!flushed || !JobWriteLocked(*job, true)) return SpoolFail(ERROR_WRITE_FAULT);
  }
  ServiceKick();
  return TRUE;
}

BOOL DocumentAbortLocked(PrinterHandleObject& handle) {
  if (!handle.document) return SpoolFail(ERROR_SPL_NO_STARTDOC);
  const DWORD jobId = handle.document->jobId;
  handle.document.reset();  // closes its spool file
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
  JobRemoveLocked(jobId);
  return TRUE;
}

}  // namespace kelo::platform
