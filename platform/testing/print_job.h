// Print jobs as tests spool and read them through the winspool calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32.h"

namespace kelo::testing {

// A job as the spooler shows it.
struct JobView {
  DWORD status = 0;
  DWORD pagesPrinted = 0;
  DWORD totalPages = 0;
  std::string statusText;
};

// Spools one job through the open `printer`: `pages` StartPagePrinter calls, then `data` in
// one write. Its id, or 0 when any call failed (which a test may expect).
DWORD JobSubmit(HANDLE printer, const std::string& data, int pages = 1, std::u16string document = u"Test document");
// The same through a handle of its own on the printer `printerName`.
DWORD JobSubmit(const std::u16string& printerName, const std::string& data, int pages, std::u16string document);

// Spools page records to `printerName` as the render driver writes them: each page in its own
// StartPagePrinter and EndPagePrinter, its 128-byte header and its data written apart. Every
// call is expected to succeed. Its id.
DWORD JobSpool(const std::u16string& printerName, const std::vector<std::vector<BYTE>>& pages, std::u16string document = u"Labels");

// The job's level-1 record through `printer`; nothing when GetJob fails.
std::optional<std::vector<BYTE>> JobGet(HANDLE printer, DWORD job);
inline const JOB_INFO_1W& JobInfo(const std::vector<BYTE>& record) { return *reinterpret_cast<const JOB_INFO_1W*>(record.data()); }

// The job's settings record (JOB_INFO_2's DEVMODE with its driver part) while the spooler
// keeps it; empty when there is none or the printer cannot be opened.
std::vector<BYTE> JobSettingsRecord(const std::u16string& printerName, DWORD job);

// The job as the spooler of `printerName` shows it; nothing once it is gone.
std::optional<JobView> JobRead(const std::u16string& printerName, DWORD job);

}  // namespace kelo::testing
