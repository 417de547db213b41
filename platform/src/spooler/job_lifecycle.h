// How a job moves from state to state, for the calls of applications and monitors and for
// the service that prints it. A job is
//   spooling   SPOOLING: an application is writing it (writerProcess)
//   queued     none of the bits below: waits for the service, unless PAUSED
//   printing   PRINTING: the service is sending it to the port; ERROR while retrying
//   sent       COMPLETE: all of it went to the port; waits for the monitor's last-page report
//   printed    PRINTED: finished, kept because its printer keeps printed jobs
//   held       ERROR and `held`: given up on; waits for a restart request or a cancel
// DELETING marks a job to be removed as soon as nobody works on it. Every function expects
// the spooler lock, held exclusively.
#pragma once

#include "spooler/job_record.h"
#include "win32/spool.h"

namespace kelo::platform {

// Whether the service may start printing the job now.
bool JobIsRunnable(const JobRecord& job);

// Applies a level-1 record from SetJob: status text (none clears it), the status bits a
// monitor may set (error, offline, paper out, blocked, user intervention), priority, the
// page counts and the document name. ERROR_INVALID_PRIORITY for a priority out of range.
DWORD JobApplyInfoLocked(JobRecord& job, const JOB_INFO_1W& info);

// Carries out a job control command and saves the outcome (or removes the job). Resuming a
// held job queues it again to go on after its printed pages; restarting one starts it over. Sets
// `kick` when the service should look at the queue again. ERROR_INVALID_PARAMETER for a
// command the spooler does not know or keep (retain, release).
DWORD JobControlLocked(JobRecord& job, DWORD command, bool keepPrinted, bool& kick);

// The job reached the printer whole: removed, or kept as printed.
void JobFinishLocked(JobRecord& job, bool keepPrinted);

// How the service retries a job that the language monitor stopped on a printer fault: after
// `delaySeconds`, at most `retries` times, then it holds the job with its reason.
struct JobRetryPolicy {
  DWORD delaySeconds = 10;
  DWORD retries = 3;
};

// Where the next run of the job starts in its spool file: after the pages printed, when the
// spool file marks where they began; else (and for a job without page marks) at the start,
// the printed-page count then set back to 0. The bytes before the first page mark (a
// preamble) are sent by every run.
uint64_t JobResumeOffset(const JobRecord& job);

// How a run of a job through the port ended, as the service saw it.
enum class JobRunEnd {
  kSent,       // all data went to the port
  kDeleted,    // the job was cancelled
  kStopped,    // the service is stopping; the job goes on, after its printed pages, when it is back
  kRestart,    // a restart was asked for
  kUnreadable  // the spool file could not be read or is damaged
};

// The service takes a queued job: printing, from its first page not printed. Saved.
bool JobBeginRunLocked(JobRecord& job);
// The run cannot go on for now and will be tried again; the reason becomes the status text.
// Saved.
void JobMarkRetryingLocked(JobRecord& job, std::u16string_view reason);
// The printer's driver says the job cannot print with the paper loaded: held, with
// JOB_STATUS_BLOCKED_DEVQ and the driver's message, until resumed. Saved.
void JobHoldForPaperLocked(JobRecord& job, std::u16string_view message);
// The run is over and the port let go of the job: a deleted job goes; one that was sent
// finishes once its last page is reported out, else waits for that as sent, unless the
// monitor marked it in error (held with the monitor's text); a restart queues it again, the
// monitor's status text as its reason, until it used up the policy's retries and is held.
// True when the job waits for a retry. Saved or removed.
bool JobEndRunLocked(JobRecord& job, JobRunEnd end, bool keepPrinted, std::u16string_view reason, const JobRetryPolicy& policy);
// After the service started again: a job it was printing is queued again, to go on after
// its printed pages, or removed when it was being deleted.
void JobRecoverLocked(JobRecord& job);

}  // namespace kelo::platform
