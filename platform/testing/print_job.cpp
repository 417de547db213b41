/*
 * Spools and inspects print jobs through the winspool calls. JobSubmit and JobSpool start a
 * document, write its data and end it, returning the job id. JobGet, JobRead and JobSettingsRecord
 * look a job up again with GetJobW at level 1 or 2. The functions that take a printer name open
 * their own handle and close it before returning.
 */
#include "print_job.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelo::testing {
namespace {

// The size of the page header that JobSpool writes apart from the rest of each page.
constexpr DWORD kPageHeaderBytes = 128;

std::string Narrow(LPCWSTR text) {
  std::string narrow;
  // Characters at or above 0x80 become '?', so the result is plain ASCII.
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace

DWORD JobSubmit(HANDLE printer, const std::string& data, int pages, std::u16string document) {
  // The DOC_INFO_1W points into `document`, which is taken by value so its buffer is writable and
  // lives through the call.
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) return 0;
  // Every page is begun with StartPagePrinter alone; all the data then follows in one
  // WritePrinter.
  for (int page = 0; page < pages; ++page) StartPagePrinter(printer);
  DWORD written = 0;
  // A failed write returns 0 at once, without calling EndDocPrinter.
  if (!WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written)) return 0;
  return EndDocPrinter(printer) ? job : 0;
}

DWORD JobSubmit(const std::u16string& printerName, const std::string& data, int pages, std::u16string document) {
  // A copy, because OpenPrinterW takes a writable name.
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
  const DWORD job = JobSubmit(printer, data, pages, std::move(document));
  ClosePrinter(printer);
  return job;
}

DWORD JobSpool(const std::u16string& printerName, const std::vector<std::vector<BYTE>>& pages, std::u16string document) {
  std::u16string name = printerName;
  HANDLE queue = nullptr;
  // EXPECT rather than ASSERT: a failure is recorded and the function goes on, returning 0 only
  // when no handle was opened.
  EXPECT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
  if (!queue) return 0;
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
  EXPECT_NE(job, 0u);
  for (const auto& page : pages) {
    EXPECT_TRUE(StartPagePrinter(queue));
    // A 300-byte page is written as 128 bytes and then 172; a 50-byte page as 50 bytes and then a
    // write of 0 bytes.
    const DWORD head = std::min<DWORD>(kPageHeaderBytes, static_cast<DWORD>(page.size()));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()), head, &written));
    EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()) + head, static_cast<DWORD>(page.size()) - head, &written));
    EXPECT_TRUE(EndPagePrinter(queue));
  }
  EXPECT_TRUE(EndDocPrinter(queue));
  ClosePrinter(queue);
  return job;
}

std::optional<std::vector<BYTE>> JobGet(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  // The first call only asks for the size, so it must fail with ERROR_INSUFFICIENT_BUFFER; a
  // success or any other error is taken as no record.
  if (GetJobW(printer, job, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, job, 1, buffer.data(), needed, &needed)) return std::nullopt;
  // The strings that JOB_INFO_1W points to lie inside this buffer, so they stay readable only as
  // long as the record is kept.
  return buffer;
}

std::optional<JobView> JobRead(const std::u16string& printerName, DWORD job) {
  std::u16string name = printerName;
  HANDLE queue = nullptr;
  if (!OpenPrinterW(name.data(), &queue, nullptr)) return std::nullopt;
  const auto record = JobGet(queue, job);
  ClosePrinter(queue);
  if (!record) return std::nullopt;
  const JOB_INFO_1W& info = JobInfo(*record);
  // The status text is narrowed while the record still holds it; the handle is already closed by
  // then, which the record does not need.
  return JobView{info.Status, info.PagesPrinted, info.TotalPages, Narrow(info.pStatus)};
}

std::vector<BYTE> JobSettingsRecord(const std::u16string& printerName, DWORD job) {
  std::u16string name = printerName;
  HANDLE queue = nullptr;
  std::vector<BYTE> record;
  if (!OpenPrinterW(name.data(), &queue, nullptr)) return record;
  DWORD needed = 0;
  // The size query; needed stays 0 for an unknown job, and then nothing is read.
  GetJobW(queue, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed > 0 && GetJobW(queue, job, 2, info.data(), needed, &needed)) {
    const DEVMODEW* devMode = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode;
    if (devMode) {
      const BYTE* bytes = reinterpret_cast<const BYTE*>(devMode);
      // The public part of the DEVMODE (dmSize bytes) followed by its driver part (dmDriverExtra
      // bytes), copied out before the buffer goes.
      record.assign(bytes, bytes + devMode->dmSize + devMode->dmDriverExtra);
    }
  }
  ClosePrinter(queue);
  return record;
}

}  // namespace kelo::testing
