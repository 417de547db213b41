/*
 * Keeps each print job as two files in the spool folder, named by the job id padded to five
 * digits: a record file that JobRecordDecode reads and a data file. A record is read whole through
 * a size-capped read. It is replaced whole by writing a temporary file and renaming it over the
 * old one, so a reader finds either the old record or the new one. Listing scans the folder for
 * record names, sorts the ids and reads each one, reporting and dropping damaged records. New ids
 * come from a counter file in the spooler's state folder; any id whose record or data file still
 * exists is skipped.
 */
#include "spooler/job_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kelohost/unique_fd.h"
#include "spooler/spool_paths.h"
#include "win32/debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

using kelo::host::UniqueFd;

// Far above any record the spooler writes; a bigger file is not a record.
constexpr size_t kMaxRecordSize = 64 * 1024;
// Ids run from 1 to this value; the allocator wraps from here back to 1.
constexpr DWORD kMaxJobId = 0x7FFFFFFF;

std::string JobFileHostPath(DWORD id, const char* extension) {
  char name[32];
  // %05u pads to at least five digits, and longer ids keep all of theirs: id 42 gives /00042.shd
  // and id 123456 gives /123456.shd. With the three-letter extensions used here, even a ten-digit
  // id fits in the buffer.
  std::snprintf(name, sizeof name, "/%05u.%s", static_cast<unsigned>(id), extension);
  return SpoolFolderHostPath() + name;
}

// Any stat failure reads as absent, not only a missing file.
bool Exists(const std::string& path) {
  struct stat info {};
  // lstat, so a symbolic link counts as present even when its target is gone.
  return lstat(path.c_str(), &info) == 0;
}

// Writes until every byte is out and retries interrupted calls; a write that puts out zero bytes
// counts as failure, so the loop cannot spin.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// The whole of a small regular file; nothing when it is missing, not a file or too big.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO; the S_ISREG check below then
  // refuses anything that is not a regular file.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= kMaxRecordSize) {
    std::string bytes;
    char chunk[4096];
    bool failed = false;
    // The file can grow between fstat and read, so the loop also stops once past the cap. Exactly
    // 65536 bytes are accepted after a final read returns 0, while a 65537th byte makes the result
    // refused.
    while (bytes.size() <= kMaxRecordSize) {
      const ssize_t got = read(fd.get(), chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      bytes.append(chunk, static_cast<size_t>(got));
    }
    // A read error or an oversized result leaves `text` empty, just like a missing file; callers
    // use Exists to tell the cases apart.
    if (!failed && bytes.size() <= kMaxRecordSize) text = std::move(bytes);
  }
  return text;
}

void ReportDamage(DWORD id) {
  char text[96];
  std::snprintf(text, sizeof text, "spooler: the record of job %u is damaged; the job is left as it is\n", static_cast<unsigned>(id));
  OutputDebugStringA(text);
}

}  // namespace

std::string JobRecordHostPath(DWORD id) { return JobFileHostPath(id, "shd"); }
std::string JobDataHostPath(DWORD id) { return JobFileHostPath(id, "spl"); }

// A missing record is silent. A record that exists but is unreadable, too big, undecodable or
// holds another id is reported as damaged and returned as absent.
std::optional<JobRecord> JobReadLocked(DWORD id) {
  const std::string path = JobRecordHostPath(id);
  auto text = ReadSmallFile(path);
  if (!text) {
    if (Exists(path)) ReportDamage(id);
    return std::nullopt;
  }
  JobRecord job;
  // The id inside must match the file name: a record in 00007.shd that holds id 5 is refused
  // rather than returned under the wrong id.
  if (!JobRecordDecode(*text, job) || job.id != id) {
    ReportDamage(id);
    return std::nullopt;
  }
  return job;
}

// Writes NNNNN.shd.tmp and renames it over the record. With `durable`, the file is fsynced before
// the rename and the folder after it, so the rename itself also reaches the disk.
bool JobWriteLocked(const JobRecord& job, bool durable) {
  const std::string path = JobRecordHostPath(job.id);
  const std::string temp = path + ".tmp";
  UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return false;
  bool written = WriteAll(fd.get(), JobRecordEncode(job)) && (!durable || fsync(fd.get()) == 0);
  // The result of Close counts as well. On any failure the temporary file is unlinked, and the
  // previous record stays as it was.
  written = fd.Close() && written && rename(temp.c_str(), path.c_str()) == 0;
  if (!written) {
    unlink(temp.c_str());
    return false;
  }
  if (durable) {
    const UniqueFd folder(open(SpoolFolderHostPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failing to open or sync the folder is not reported, because the record is already in place.
    if (folder) fsync(folder.get());
  }
  return true;
}

// Both unlinks run and their errors are ignored, so a job left with only one of its files is still
// cleared.
void JobRemoveLocked(DWORD id) {
  unlink(JobRecordHostPath(id).c_str());
  unlink(JobDataHostPath(id).c_str());
}

std::vector<JobRecord> JobListLocked() {
  std::vector<DWORD> ids;
  std::error_code error;
  // If the folder cannot be opened or iteration fails, the scan ends quietly with the ids found so
  // far.
  for (std::filesystem::directory_iterator entry(SpoolFolderHostPath(), error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // Only digits followed by .shd count. from_chars must consume everything before the extension,
    // so 00012.shd gives 12, while 12a.shd, .tmp files and 0.shd are skipped.
    if (name.size() <= 4 || !name.ends_with(".shd")) continue;
    DWORD id = 0;
    auto [stop, failure] = std::from_chars(name.data(), name.data() + name.size() - 4, id);
    if (failure == std::errc() && stop == name.data() + name.size() - 4 && id != 0) ids.push_back(id);
  }
  // Directory order is unspecified, so the ids are sorted to give the by-id order.
  std::sort(ids.begin(), ids.end());
  std::vector<JobRecord> jobs;
  for (DWORD id : ids) {
    if (auto job = JobReadLocked(id)) jobs.push_back(std::move(*job));
  }
  return jobs;
}

// Takes the next id to try from the counter file, starts at 1 when that file is missing,
// unparsable or out of range, and walks forward past ids whose files exist. It then stores the id
// after the chosen one. Example: the counter holds 7 and files exist for 7 and 8, so 9 is returned
// and 10 stored.
DWORD JobIdAllocateLocked() {
  const std::string counterPath = SpoolerStateHostPath("next-job-id");
  DWORD next = 1;
  if (auto text = ReadSmallFile(counterPath)) {
    DWORD stored = 0;
    // from_chars stops at the first non-digit, so text after the number, such as a line feed, is
    // accepted.
    auto [stop, failure] = std::from_chars(text->data(), text->data() + text->size(), stored);
    if (failure == std::errc() && stored >= 1 && stored <= kMaxJobId) next = stored;
  }
  // Ids wrap around as the spooler's do; one still in use is passed over.
  for (DWORD tries = 0; tries < kMaxJobId; ++tries) {
    const DWORD id = next;
    // After kMaxJobId the next candidate is 1, never 0, which means failure to callers.
    next = id == kMaxJobId ? 1 : id + 1;
    if (Exists(JobRecordHostPath(id)) || Exists(JobDataHostPath(id))) continue;
    const UniqueFd fd(open(counterPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    // 0 is returned when the counter cannot be opened or written, even though `id` itself was
    // free.
    if (!fd) return 0;
    return WriteAll(fd.get(), std::to_string(next)) ? id : 0;
  }
  // Reached only when every id from 1 to kMaxJobId has a record or data file.
  return 0;
}

}  // namespace kelo::platform
