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

// Carries out a job control command and saves the outcome (or removes the job). Sets
// `kick` when the service should look at the queue again. ERROR_INVALID_PARAMETER for a
// command the spooler does not know or keep (retain, release).
DWORD JobControlLocked(JobRecord& job, DWORD command, bool keepPrinted, bool& kick);

// The job reached the printer whole: removed, or kept as printed.
void JobFinishLocked(JobRecord& job, bool keepPrinted);

// Restarts a job may use before the service gives up on it and holds it.
inline constexpr DWORD kMaxJobRestarts = 3;

// How a run of a job through the port ended, as the service saw it.
enum class JobRunEnd {
  kSent,       // all data went to the port
  kDeleted,    // the job was cancelled
  kStopped,    // the service is stopping; the job prints again, from the start, when it is back
  kRestart,    // a restart was asked for
  kUnreadable  // the spool file could not be read
};

// The service takes a queued job: printing, from its first page. Saved.
bool JobBeginRunLocked(JobRecord& job);
// The run cannot go on for now and will be tried again; the reason becomes the status text.
// Saved.
void JobMarkRetryingLocked(JobRecord& job, std::u16string_view reason);
// The run is over and the port let go of the job: a deleted job goes; one that was sent
// finishes once its last page is reported out, else waits for that as sent; a restart
// queues it again until it used up its restarts and is held. Saved or removed.
void JobEndRunLocked(JobRecord& job, JobRunEnd end, bool keepPrinted, std::u16string_view reason);
// After the service started again: a job it was printing is queued again, from the start,
// or removed when it was being deleted.
void JobRecoverLocked(JobRecord& job);

}  // namespace kelo::platform
