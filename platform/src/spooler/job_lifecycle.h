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

}  // namespace kelo::platform
