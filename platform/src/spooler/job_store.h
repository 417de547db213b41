// Job files in the spool folder (C:\Windows\System32\spool\PRINTERS): NNNNN.shd holds a job's
// record, NNNNN.spl its data. Every call here expects the spooler lock: shared to read,
// exclusive to change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spooler/job_record.h"
#include "win32/base.h"

namespace kelo::platform {

std::string JobRecordHostPath(DWORD id);
std::string JobDataHostPath(DWORD id);

// The record, or nothing when the job does not exist or its record is damaged (which is
// reported to the debugger output; the files are left for a person to look at).
std::optional<JobRecord> JobReadLocked(DWORD id);
// Replaces the record whole; `durable` also flushes it to the disk.
bool JobWriteLocked(const JobRecord& job, bool durable);
// Removes the job's record and data.
void JobRemoveLocked(DWORD id);
// Every readable job, by id.
std::vector<JobRecord> JobListLocked();
// A fresh id no job has, or 0 when none can be had.
DWORD JobIdAllocateLocked();

}  // namespace kelo::platform
