// The checksum a job's record keeps of its spool file: 64-bit FNV-1a over the data, taken as
// the data is written and again before the job is sent, so that a spool file changed or cut
// short in between is never sent as the job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "spooler/job_record.h"

namespace kelo::platform {

inline constexpr uint64_t kSpoolChecksumStart = 0xcbf29ce484222325ull;

// The checksum of the data so far, `checksum`, continued over `size` more bytes.
uint64_t SpoolChecksumAdd(uint64_t checksum, const void* data, size_t size);

// What is wrong with the job's spool file, open as `fd` and read whole from its start; empty
// when it has the length and checksum its record keeps (or the record keeps none).
std::u16string SpoolFileDamage(const JobRecord& job, int fd);

}  // namespace kelo::platform
