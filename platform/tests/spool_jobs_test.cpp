// Jobs without the service: what the document calls put on disk and when, the job record of
// GetJob and EnumJobs, and the job controls and their last errors.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::HelperProcess;
using kelo::testing::JobGet;
using kelo::testing::JobInfo;
using kelo::testing::JobSubmit;
using kelo::testing::ReadHostFile;
using kelo::testing::SpoolPrinterTest;

class JobsTest : public SpoolPrinterTest {
 protected:
  // Builds the host path of a job's spool file from the job number padded to at least five digits:
  // job 7 gives 00007.SPL in the PRINTERS folder, while job 123456 gives 123456.SPL, since %05u
  // only sets a minimum width.
  std::string SpoolFile(DWORD job) const {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(job));
    return HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + name);
  }

  // Starts a level-1 document that carries only a name, leaving the output file and datatype null,
  // and returns the job number or 0 when refused. The name is taken by value so that data() gives
  // the non-const pointer DOC_INFO_1W needs, valid through the call.
  DWORD DocumentStart(std::u16string name = u"Document") const {
    DOC_INFO_1W doc = {name.data(), nullptr, nullptr};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  }

  // Expects the written count to be the whole size on success and to stay 0 on failure. The
  // const_cast is there only because WritePrinter takes a non-const buffer.
  BOOL Write(const std::string& data) const {
    DWORD written = 0;
    const BOOL done = WritePrinter(printer_, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
    EXPECT_EQ(written, done ? data.size() : 0u);
    return done;
  }
};

// The file is read while the document is still open, so the bytes must already be on disk rather
// than held in this process. The job counts as spooling until EndDocPrinter clears its status to
// 0.
TEST_F(JobsTest, WrittenDataIsInTheSpoolFileWhenWritePrinterReturns) {
  const DWORD job = DocumentStart();
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(Write("first part|"));
  // Another process sees the bytes at once: they are in the file, not in this process.
  EXPECT_EQ(ReadHostFile(SpoolFile(job)), "first part|");
  // The explicit length of 8 keeps the embedded NUL. The file then holds 11 + 8 = 19 bytes, with
  // the second write appended after the first.
  ASSERT_TRUE(Write(std::string("\0second\xFF", 8)));
  EXPECT_EQ(ReadHostFile(SpoolFile(job)), std::string("first part|\0second\xFF", 19));
  const auto spooling = JobGet(printer_, job);
  ASSERT_TRUE(spooling);
  EXPECT_EQ(JobInfo(*spooling).Status, static_cast<DWORD>(JOB_STATUS_SPOOLING));
  ASSERT_TRUE(EndDocPrinter(printer_));
  const auto ready = JobGet(printer_, job);
  ASSERT_TRUE(ready);
  EXPECT_EQ(JobInfo(*ready).Status, 0u);
}

// The job's record file, "Key=Value" lines: the value of `key`, empty when it has none.
std::string RecordValue(const std::string& record, const std::string& key) {
  // Only a key that follows a newline matches, so the record's first line is never read as a key.
  const size_t at = record.find("\n" + key + "=");
  if (at == std::string::npos) return std::string();
  // Skips the newline and the '=': for a match of "\nSpoolBytes=" at p, start is p + 10 + 2. When
  // no newline follows the value, find gives npos and substr takes the rest of the record.
  const size_t start = at + key.size() + 2;
  return record.substr(start, record.find('\n', start) - start);
}

TEST_F(JobsTest, ASpooledJobKeepsItsLengthChecksumAndWhereEachPageBegan) {
  const DWORD job = DocumentStart();
  ASSERT_NE(job, 0u);
  // The pages are 11, 12 (with an embedded NUL) and 5 bytes long, so the record should give 28
  // bytes in all and page offsets 0, 11 and 23.
  const std::vector<std::string> pages = {"first page|", std::string("second\0page|", 12), "third"};
  for (const auto& page : pages) {
    ASSERT_TRUE(StartPagePrinter(printer_));
    // Each page is split after its third byte, so the record must count bytes per page and not per
    // WritePrinter call.
    ASSERT_TRUE(Write(page.substr(0, 3)));
    ASSERT_TRUE(Write(page.substr(3)));
    ASSERT_TRUE(EndPagePrinter(printer_));
  }
  ASSERT_TRUE(EndDocPrinter(printer_));

  // 64-bit FNV-1a, as published: offset basis 14695981039346656037, prime 1099511628211.
  std::string data;
  for (const auto& page : pages) data += page;
  unsigned long long checksum = 14695981039346656037ull;
  // Runs over the three pages joined in order. Unsigned arithmetic wraps modulo 2^64, as FNV-1a
  // needs, and the record holds the result in decimal.
  for (unsigned char byte : data) checksum = (checksum ^ byte) * 1099511628211ull;
  char recordName[32];
  // The record file uses the same padded job number as the spool file, with the .SHD extension.
  std::snprintf(recordName, sizeof recordName, "%05u.SHD", static_cast<unsigned>(job));
  const std::string record = ReadHostFile(HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + recordName));
  EXPECT_EQ(RecordValue(record, "SpoolBytes"), "28");
  EXPECT_EQ(RecordValue(record, "SpoolChecksum"), std::to_string(checksum));
  EXPECT_EQ(RecordValue(record, "PageOffsets"), "0 11 23");
}

TEST_F(JobsTest, GetJobDescribesTheJobInTheCallersBuffer) {
  // The first job gets three pages so that its record can be told apart from the second job's in
  // the listing.
  ASSERT_NE(DocumentStart(u"Shipping labels"), 0u);
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(StartPagePrinter(printer_));
    ASSERT_TRUE(Write("page"));
    ASSERT_TRUE(EndPagePrinter(printer_));
  }
  ASSERT_TRUE(EndDocPrinter(printer_));
  const DWORD second = JobSubmit(printer_, "two");
  ASSERT_NE(second, 0u);

  DWORD needed = 0;
  // GetJobW follows the usual size protocol: no buffer, or a buffer one byte short, fails and
  // reports the size, and the exact size succeeds.
  EXPECT_FALSE(GetJobW(printer_, second, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_FALSE(GetJobW(printer_, second, 1, buffer.data(), needed - 1, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetJobW(printer_, second, 1, buffer.data(), needed, &needed));
  const auto& info = JobInfo(buffer);
  EXPECT_EQ(info.JobId, second);
  // Positions count from 1 in queue order, so the second job is at 2 while the first still waits.
  EXPECT_EQ(info.Position, 2u);
  EXPECT_EQ(std::u16string(info.pPrinterName), u"Label Printer");
  EXPECT_EQ(std::u16string(info.pDocument), u"Test document");
  EXPECT_EQ(std::u16string(info.pDatatype), u"RAW");
  // No status text exists until SetJob gives one, so the pointer is null rather than an empty
  // string.
  EXPECT_EQ(info.pStatus, nullptr);
  EXPECT_EQ(info.Priority, static_cast<DWORD>(DEF_PRIORITY));
  EXPECT_EQ(info.TotalPages, 1u);
  EXPECT_GE(info.Submitted.wYear, 2024);

  DWORD count = 0;
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count));
  std::vector<BYTE> list(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 1, list.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  // Level-1 records lie as an array at the start of the buffer, in queue order.
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(list.data());
  EXPECT_EQ(std::u16string(jobs[0].pDocument), u"Shipping labels");
  EXPECT_EQ(jobs[0].TotalPages, 3u);
  EXPECT_EQ(jobs[0].Position, 1u);
  EXPECT_EQ(jobs[1].JobId, second);

  // A job number unknown to this printer gives ERROR_INVALID_PARAMETER, and level 3 is refused.
  EXPECT_FALSE(GetJobW(printer_, second + 100, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetJobW(printer_, second, 3, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(JobsTest, TheDocumentCallsNeedAnOpenDocument) {
  DWORD written = 0;
  char byte = 'x';
  EXPECT_FALSE(WritePrinter(printer_, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(StartPagePrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

  std::u16string name = u"Document", emf = u"NT EMF 1.008";
  DOC_INFO_1W emfDocument = {name.data(), nullptr, emf.data()};
  // Only RAW is accepted as the datatype at level 1. The same record passed at level 2 is refused
  // for its level instead.
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&emfDocument)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  EXPECT_EQ(StartDocPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&emfDocument)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  const DWORD job = DocumentStart();
  ASSERT_NE(job, 0u);
  EXPECT_EQ(DocumentStart(), 0u);  // one document at a time per handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  ASSERT_TRUE(Write("abandoned"));
  // Aborting a document that already has data removes both its spool file and its job record.
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_FALSE(std::filesystem::exists(SpoolFile(job)));
  EXPECT_FALSE(JobGet(printer_, job));
}

TEST_F(JobsTest, ClosingThePrinterEndsAnOpenDocument) {
  // A second handle holds the document, so printer_ can still look the job up after ClosePrinter
  // ends it the way EndDocPrinter would, keeping the data.
  HANDLE second = PrinterOpen(u"Label Printer", PRINTER_ACCESS_USE);
  ASSERT_NE(second, nullptr);
  std::u16string name = u"Left open";
  DOC_INFO_1W doc = {name.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(second, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(second, const_cast<char*>("kept"), 4, &written));
  ASSERT_TRUE(ClosePrinter(second));
  const auto ready = JobGet(printer_, job);
  ASSERT_TRUE(ready);
  EXPECT_EQ(JobInfo(*ready).Status, 0u);
  EXPECT_EQ(ReadHostFile(SpoolFile(job)), "kept");
}

TEST_F(JobsTest, CancellingAJobBeingSpooledStopsItsWriter) {
  const DWORD job = DocumentStart();
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(Write("before"));
  // Another process cancels it, as `kelo job cancel` would.
  HelperProcess cancel({"cancel", "Label Printer", std::to_string(job)});
  // While the job is still being spooled, the cancel only marks it deleting. The writer learns of
  // this at its next WritePrinter, and EndDocPrinter then succeeds and removes the job.
  ASSERT_EQ(cancel.Finish(), 0);
  const auto marked = JobGet(printer_, job);
  ASSERT_TRUE(marked);
  EXPECT_TRUE(JobInfo(*marked).Status & JOB_STATUS_DELETING);
  EXPECT_FALSE(Write("after"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(EndDocPrinter(printer_));
  EXPECT_FALSE(JobGet(printer_, job));
  EXPECT_FALSE(std::filesystem::exists(SpoolFile(job)));
}

TEST_F(JobsTest, SetJobAppliesTheRecordThenTheCommand) {
  // The third argument comes back as TotalPages, 4.
  const DWORD job = JobSubmit(printer_, "data", 4);
  ASSERT_NE(job, 0u);
  auto buffer = JobGet(printer_, job);
  ASSERT_TRUE(buffer);
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer->data());
  char16_t text[] = u"Paper low";
  info->pStatus = text;
  info->PagesPrinted = 2;
  info->Status |= JOB_STATUS_PAPEROUT | JOB_STATUS_PRINTED;  // only the first is the sender's to set
  // One call stores the record and then runs the pause. The text and pages printed are kept,
  // PAPEROUT stays, PRINTED is dropped and PAUSED is added by the command.
  ASSERT_TRUE(SetJobW(printer_, job, 1, buffer->data(), JOB_CONTROL_PAUSE));
  const auto changed = JobGet(printer_, job);
  ASSERT_TRUE(changed);
  EXPECT_EQ(std::u16string(JobInfo(*changed).pStatus), u"Paper low");
  EXPECT_EQ(JobInfo(*changed).PagesPrinted, 2u);
  EXPECT_EQ(JobInfo(*changed).TotalPages, 4u);
  EXPECT_EQ(JobInfo(*changed).Status, static_cast<DWORD>(JOB_STATUS_PAPEROUT | JOB_STATUS_PAUSED));

  // 100 is above MAX_PRIORITY (99), so the record is refused. Command 0 applies only the record.
  info->Priority = 100;
  EXPECT_FALSE(SetJobW(printer_, job, 1, buffer->data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRIORITY));
  // Level 0 carries no record: CANCEL is accepted that way below, but RETAIN is refused as a
  // parameter error.
  EXPECT_FALSE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_RETAIN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(printer_, job, 2, buffer->data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // A queued job that nobody works on goes at once when cancelled.
  ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(JobGet(printer_, job));
  EXPECT_FALSE(std::filesystem::exists(SpoolFile(job)));
  // Once the job is removed its number is unknown, so a second cancel fails like any unknown job.
  EXPECT_FALSE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(JobsTest, JobsFromSeveralProcessesAtOnceKeepTheirOwnNumbersAndData) {
  const std::string fileA = HostPath("C:\\temp\\a.bin");
  const std::string fileB = HostPath("C:\\temp\\b.bin");
  std::filesystem::create_directories(HostPath("C:\\temp"));
  std::ofstream(fileA, std::ios::binary) << std::string(40000, 'a');
  std::ofstream(fileB, std::ios::binary) << std::string(50000, 'b');
  std::vector<std::unique_ptr<HelperProcess>> writers;
  // Six helper processes spool at the same time as this process, and each prints its job number on
  // standard output.
  for (int i = 0; i < 3; ++i) {
    writers.push_back(std::make_unique<HelperProcess>(std::vector<std::string>{"print", "Label Printer", fileA, "1"}, STDOUT_FILENO));
    // Writers are pushed in pairs, so even indexes spool the 40000-byte file and odd ones the
    // 50000-byte file. The last argument comes back as TotalPages, 1 or 2.
    writers.push_back(std::make_unique<HelperProcess>(std::vector<std::string>{"print", "Label Printer", fileB, "2"}, STDOUT_FILENO));
  }
  const DWORD local = JobSubmit(printer_, std::string(30000, 'c'));
  ASSERT_NE(local, 0u);
  std::set<DWORD> ids{local};
  for (size_t i = 0; i < writers.size(); ++i) {
    ASSERT_EQ(writers[i]->Finish(), 0);
    const DWORD job = static_cast<DWORD>(std::stoul(writers[i]->Output()));
    // The set starts with the local job, so any number given out twice fails the insert and names
    // itself in the message.
    EXPECT_TRUE(ids.insert(job).second) << job;
    EXPECT_EQ(ReadHostFile(SpoolFile(job)), std::string(i % 2 ? 50000 : 40000, i % 2 ? 'b' : 'a'));
    const auto info = JobGet(printer_, job);
    ASSERT_TRUE(info);
    EXPECT_EQ(JobInfo(*info).Status, 0u);
    EXPECT_EQ(JobInfo(*info).TotalPages, i % 2 ? 2u : 1u);
  }
  // The local job is checked after all the helpers wrote, so interleaved writes would show up in
  // its file.
  EXPECT_EQ(ReadHostFile(SpoolFile(local)), std::string(30000, 'c'));
}

TEST_F(JobsTest, AJobBelongsToItsPrinterOnly) {
  HANDLE other = PrinterAdd(u"Other Printer");
  ASSERT_NE(other, nullptr);
  const DWORD job = JobSubmit(printer_, "mine");
  ASSERT_NE(job, 0u);
  DWORD needed = 0;
  // Job numbers are looked up within the handle's printer, so another printer's handle can neither
  // read nor cancel this job.
  EXPECT_FALSE(GetJobW(other, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(other, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(other);
}

TEST_F(JobsTest, ADamagedJobRecordIsLeftAloneAndOthersStillList) {
  const DWORD damaged = JobSubmit(printer_, "one");
  const DWORD sound = JobSubmit(printer_, "two");
  ASSERT_NE(damaged, 0u);
  ASSERT_NE(sound, 0u);
  char name[32];
  std::snprintf(name, sizeof name, "%05u.SHD", static_cast<unsigned>(damaged));
  const std::string record = HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + name);
  // Rewrites the whole record with a Status value that is not a number. The damaged job can then
  // no longer be read, but it does not stop other jobs from listing and does not count ahead of
  // them: the sound job is at position 1.
  std::ofstream(record, std::ios::trunc) << "KELO-JOB 1\nId=" << damaged << "\nStatus=12x\n";
  EXPECT_FALSE(JobGet(printer_, damaged));
  const auto listed = JobGet(printer_, sound);
  ASSERT_TRUE(listed);
  EXPECT_EQ(JobInfo(*listed).Position, 1u);
  // Reading a damaged record neither deletes nor rewrites it.
  EXPECT_TRUE(std::filesystem::exists(record));
  // A new job does not take the damaged job's number.
  const DWORD next = JobSubmit(printer_, "three");
  EXPECT_NE(next, damaged);
  EXPECT_GT(next, sound);
}

}  // namespace
