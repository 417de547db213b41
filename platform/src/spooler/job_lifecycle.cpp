/*
 * Carries out every job state change on a JobRecord that the caller read under the exclusive
 * spooler lock, then saves it through JobWriteLocked or removes it through JobRemoveLocked.
 * Application and monitor calls come in through JobApplyInfoLocked and JobControlLocked. The
 * printing service calls JobBeginRunLocked, then possibly JobMarkRetryingLocked or
 * JobHoldForPaperLocked during the run, then JobEndRunLocked, and JobRecoverLocked after it starts
 * again. JobFinishLocked ends a job once it was both sent and reported ejected, whichever comes
 * last. pagesPrinted and pageOffsets together decide where a run resumes.
 */
#include "spooler/job_lifecycle.h"

#include <string>

#include "spooler/job_store.h"
#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

// These are the bits a monitor may set through SetJob. Each step that starts, ends or requeues a
// run clears them, so a printer fault does not outlive the run it was reported in.
constexpr DWORD kMonitorSettableStatus =
    JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_USER_INTERVENTION;

// Back to queued, as if it had never run.
void JobRequeue(JobRecord& job) {
  // Clears run outcomes and resets the retry count and printed pages, so the next run starts from
  // offset 0; PAUSED, SPOOLING and DELETING are kept.
  job.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED | JOB_STATUS_RESTART | kMonitorSettableStatus);
  job.held = false;
  job.ejected = false;
  job.restarts = 0;
  job.pagesPrinted = 0;
  job.statusText.clear();
}

// Decimal text of a count for status messages, e.g. 3 becomes u"3".
std::u16string Number(DWORD value) { return Utf16FromUtf8(std::to_string(value)); }

// Whether the run can go on after the printed pages: only where the spool file marks them.
void ResumePointCheck(JobRecord& job) {
  // Without page marks there is no place to resume, so the count goes back to 0. A count beyond
  // the marks is capped at their number: 5 marks and 7 reported pages give 5.
  if (job.pageOffsets.empty()) job.pagesPrinted = 0;
  if (job.pagesPrinted > job.pageOffsets.size()) job.pagesPrinted = static_cast<DWORD>(job.pageOffsets.size());
}

}  // namespace

uint64_t JobResumeOffset(const JobRecord& job) {
  // Example: marks at 100, 4000 and 9000 with 2 pages printed give 9000, the start of the third
  // page. Three or more pages give UINT64_MAX, and 0 pages give 0.
  if (job.pagesPrinted == 0 || job.pageOffsets.empty()) return 0;
  if (job.pagesPrinted >= job.pageOffsets.size()) return UINT64_MAX;  // every page: only the preamble
  return job.pageOffsets[job.pagesPrinted];
}

bool JobIsRunnable(const JobRecord& job) {
  // A job is runnable only when none of these bits is set and it is not held; a held job also
  // needs a resume or restart.
  constexpr DWORD kBusy =
      JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED | JOB_STATUS_DELETING | JOB_STATUS_PAUSED;
  return (job.status & kBusy) == 0 && !job.held;
}

DWORD JobApplyInfoLocked(JobRecord& job, const JOB_INFO_1W& info) {
  // NO_PRIORITY leaves the priority unchanged; any other value must lie between MIN_PRIORITY and
  // MAX_PRIORITY. Because this check comes first, a bad priority changes nothing.
  if (info.Priority != NO_PRIORITY && (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY)) return ERROR_INVALID_PRIORITY;
  if (info.Priority != NO_PRIORITY) job.priority = info.Priority;
  job.statusText = info.pStatus ? std::u16string(info.pStatus) : std::u16string();
  // Only the monitor-settable bits are taken from the record and all other status bits are kept,
  // so a monitor clears a fault by sending those bits as 0.
  job.status = (job.status & ~kMonitorSettableStatus) | (info.Status & kMonitorSettableStatus);
  // A null or empty document name keeps the old name, while both page counts are always taken,
  // zeros included.
  if (info.pDocument && *info.pDocument) job.document = info.pDocument;
  job.totalPages = info.TotalPages;
  job.pagesPrinted = info.PagesPrinted;
  return ERROR_SUCCESS;
}

DWORD JobControlLocked(JobRecord& job, DWORD command, bool keepPrinted, bool& kick) {
  // Taken before the switch, so it reflects the job as it was before this command.
  const bool printing = job.status & JOB_STATUS_PRINTING;
  switch (command) {
    // Command 0 changes nothing but still saves the job, which stores a level-1 record applied
    // just before.
    case 0: break;
    case JOB_CONTROL_PAUSE: job.status |= JOB_STATUS_PAUSED; break;
    case JOB_CONTROL_RESUME:
      job.status &= ~JOB_STATUS_PAUSED;
      // Resuming a held job clears its error and retry count but not pagesPrinted, so it goes on
      // after the printed pages, unlike a restart.
      if (job.held) {
        job.held = false;
        job.restarts = 0;
        job.status &= ~(JOB_STATUS_ERROR | kMonitorSettableStatus);
        job.statusText.clear();
      }
      kick = true;
      break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      job.status |= JOB_STATUS_DELETING;
      // The service or the spooling application removes it when it lets go of it.
      if (!printing && !(job.status & JOB_STATUS_SPOOLING)) {
        JobRemoveLocked(job.id);
        return ERROR_SUCCESS;
      }
      kick = true;
      break;
    case JOB_CONTROL_RESTART:
      // During a run the restart is only marked, and JobEndRunLocked acts on the bit. A job still
      // spooling is left as it is and only saved.
      if (printing) {
        job.status |= JOB_STATUS_RESTART;  // the service starts it over when the current run ends
      } else if (!(job.status & JOB_STATUS_SPOOLING)) {
        JobRequeue(job);
        kick = true;
      }
      break;
    case JOB_CONTROL_SENT_TO_PRINTER: break;  // every job runs through a language monitor, whose last-page report ends it
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      job.ejected = true;
      // The job finishes only once the data went out (COMPLETE) and the ejected report came. If
      // the report comes first, ejected is saved and JobEndRunLocked finishes the job when the run
      // ends.
      if ((job.status & JOB_STATUS_COMPLETE) && !printing) {
        JobFinishLocked(job, keepPrinted);
        return ERROR_SUCCESS;
      }
      break;
    // Any other command, retain and release included, is refused before anything is saved.
    default: return ERROR_INVALID_PARAMETER;
  }
  // A failed save is reported as ERROR_GEN_FAILURE.
  return JobWriteLocked(job, false) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

bool JobBeginRunLocked(JobRecord& job) {
  // Clears the outcome of any earlier run, so the new run starts with no error or restart pending.
  job.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED | JOB_STATUS_RESTART | kMonitorSettableStatus);
  job.status |= JOB_STATUS_PRINTING;
  job.ejected = false;
  // Caps pagesPrinted to the page marks before the service asks JobResumeOffset where to start.
  ResumePointCheck(job);
  job.statusText.clear();
  return JobWriteLocked(job, false);
}

void JobMarkRetryingLocked(JobRecord& job, std::u16string_view reason) {
  // ERROR together with the reason as status text marks a job that stays PRINTING but is retrying;
  // a pending restart request is dropped.
  job.status = (job.status & ~JOB_STATUS_RESTART) | JOB_STATUS_ERROR;
  job.statusText = reason;
  JobWriteLocked(job, false);
}

void JobHoldForPaperLocked(JobRecord& job, std::u16string_view message) {
  // The run stops and the job is held, so JobIsRunnable refuses it until a resume clears held
  // along with ERROR and BLOCKED_DEVQ.
  job.status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_RESTART);
  job.status |= JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ;
  job.held = true;
  job.statusText = message;
  JobWriteLocked(job, true);
}

bool JobEndRunLocked(JobRecord& job, JobRunEnd end, bool keepPrinted, std::u16string_view reason, const JobRetryPolicy& policy) {
  // Deletion wins over every other outcome, whether the service saw it or a cancel set DELETING
  // during the run.
  if (end == JobRunEnd::kDeleted || (job.status & JOB_STATUS_DELETING)) {
    JobRemoveLocked(job.id);
    return false;
  }
  const bool restart = end == JobRunEnd::kRestart || (job.status & JOB_STATUS_RESTART);
  // The monitor's reason for stopping, set with its error bit before it asked for a restart.
  const std::u16string monitorReason = (job.status & JOB_STATUS_ERROR) ? job.statusText : std::u16string();
  job.status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_RESTART | kMonitorSettableStatus);
  // A stopped or restarted run will send its pages again, so an earlier ejected report no longer
  // counts.
  if (end == JobRunEnd::kStopped || restart) job.ejected = false;
  bool retry = false;
  if (end == JobRunEnd::kStopped) {
    job.statusText.clear();
  } else if (end == JobRunEnd::kUnreadable) {
    job.held = true;
    job.status |= JOB_STATUS_ERROR;
    job.statusText = reason;
  } else if (restart) {
    const std::u16string why = monitorReason.empty() ? std::u16string(u"the job was restarted") : monitorReason;
    // With the default policy of 3 retries, restarts 1 to 3 retry after the delay, and the 4th
    // holds the job with "held after 3 retries".
    if (++job.restarts > policy.retries) {
      job.held = true;
      job.status |= JOB_STATUS_ERROR;
      job.statusText = u"error: " + why + u" \u2014 held after " + Number(policy.retries) + u" retries";
    } else {
      job.statusText = u"error: " + why + u" \u2014 retrying in " + Number(policy.delaySeconds) + u" s";
      retry = true;
    }
  } else if (job.ejected) {
    JobFinishLocked(job, keepPrinted);
    return false;
  } else if (!monitorReason.empty()) {
    // The monitor failed the document without a restart: its data cannot print as it is.
    job.held = true;
    job.status |= JOB_STATUS_ERROR;
    job.statusText = u"error: " + monitorReason;
  } else {
    job.status |= JOB_STATUS_COMPLETE;
  }
  JobWriteLocked(job, true);
  // True only from the restart branch that has not used up its retries.
  return retry;
}

void JobRecoverLocked(JobRecord& job) {
  // Only a job caught mid-run needs recovery; any other job is left untouched and unsaved.
  if (!(job.status & JOB_STATUS_PRINTING)) return;
  if (job.status & JOB_STATUS_DELETING) {
    JobRemoveLocked(job.id);
    return;
  }
  // The printed-page count is the monitor's last report: the pages before it went to the
  // printer, which keeps them though the service died.
  job.status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_RESTART | kMonitorSettableStatus);
  job.ejected = false;
  job.statusText.clear();
  JobWriteLocked(job, true);
}

void JobFinishLocked(JobRecord& job, bool keepPrinted) {
  if (!keepPrinted) {
    JobRemoveLocked(job.id);
    return;
  }
  // The status is replaced whole, dropping every other bit, and the writer process is cleared.
  job.status = JOB_STATUS_PRINTED;
  job.writerProcess = 0;
  JobWriteLocked(job, false);
}

}  // namespace kelo::platform
