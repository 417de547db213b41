/*
 * Continues the FNV-1a checksum over bytes, and checks a job's spool file against the length and
 * checksum its record keeps, returning a message naming the mismatch or an empty string.
 */
#include "spooler/spool_checksum.h"

#include <cerrno>
#include <vector>

#include "text/utf.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {

uint64_t SpoolChecksumAdd(uint64_t checksum, const void* data, size_t size) {
  constexpr uint64_t kPrime = 0x100000001b3ull;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Each byte is xored in before the multiply, the FNV-1a order; a size of zero returns the
  // checksum unchanged.
  for (size_t i = 0; i < size; ++i) checksum = (checksum ^ bytes[i]) * kPrime;
  return checksum;
}

std::u16string SpoolFileDamage(const JobRecord& job, int fd) {
  if (!job.spoolSealed) return {};
  struct stat info {};
  if (fstat(fd, &info) != 0) return u"The spool file of the job cannot be read";
  const auto size = static_cast<uint64_t>(info.st_size);
  // The length is compared first, so a cut-short file is reported without reading it.
  if (size != job.spoolBytes) {
    return u"The spool file is damaged: it holds " + Utf16FromUtf8(std::to_string(size)) + u" bytes where " +
           Utf16FromUtf8(std::to_string(job.spoolBytes)) + u" were spooled";
  }
  std::vector<uint8_t> buffer(1 << 20);
  uint64_t checksum = kSpoolChecksumStart;
  for (off_t offset = 0;;) {
    // pread at explicit offsets, 1 MiB at a time, reads from the start whatever the descriptor's
    // position is, and leaves that position untouched.
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return u"The spool file of the job cannot be read";
    if (got == 0) break;
    checksum = SpoolChecksumAdd(checksum, buffer.data(), static_cast<size_t>(got));
    offset += got;
  }
  if (checksum != job.spoolChecksum) return u"The spool file is damaged: its data differ from what was spooled";
  return {};
}

}  // namespace kelo::platform
