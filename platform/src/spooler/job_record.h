// A print job's record, kept beside its spool file as NNNNN.SHD: a text file of "Key=Value"
// lines after the first line "KELO-JOB 1", values in UTF-8 with "\" escaping "\", line
// feeds and carriage returns; the settings record in hexadecimal. Unknown keys are passed over; a file that does not start with
// the first line, lacks the id or the printer, or carries a bad number is not a record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"
#include "win32/time.h"

namespace kelo::platform {

struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string user;
  std::u16string machine;
  std::u16string datatype;
  std::u16string statusText;  // empty: none
  DWORD status = 0;           // JOB_STATUS_* bits
  DWORD priority = 1;
  DWORD totalPages = 0;
  DWORD pagesPrinted = 0;
  SYSTEMTIME submitted{};   // UTC
  DWORD writerProcess = 0;  // while spooling: the process writing the data
  DWORD restarts = 0;       // restarts used so far
  bool held = false;        // given up on; waits for a restart request or a cancel
  bool ejected = false;     // the language monitor reported the last page out during this run
  // Set when spooling ended: the spool file's length and checksum (spool_checksum.h), which
  // it must still have when it is sent.
  bool spoolSealed = false;
  uint64_t spoolBytes = 0;
  uint64_t spoolChecksum = 0;
  // Where in the spool file each page began (the length spooled at its StartPagePrinter).
  std::vector<uint64_t> pageOffsets;
  // The job's settings record (DEVMODEW with its private part), or none.
  std::vector<uint8_t> devMode;
};

std::string JobRecordEncode(const JobRecord& job);
// False, with `job` unspecified, when the text is not a job record.
bool JobRecordDecode(std::string_view text, JobRecord& job);

}  // namespace kelo::platform
