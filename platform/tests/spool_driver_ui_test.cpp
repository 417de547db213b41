// winspool's calls that reach a printer's interface driver: DocumentProperties in each of
// its modes, the default settings records at levels 2, 8 and 9 (checked through the driver
// when set, the driver's default for a new printer), DeviceCapabilities passing the driver's
// answers through, a job carrying its settings record, and the answers for a driver without
// an interface library. The interface driver is test_ui.cpp, whose merge a test can see.
#include <cstring>
#include <string>
#include <vector>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::JobSubmit;
using kelo::testing::kInterfaceTestDriver;
using kelo::testing::SpoolTest;

// The test interface driver's record: a DEVMODEW, its signature and merge count.
struct TestRecord {
  // The public part. The driver's 8 private bytes follow it directly, which is what dmDriverExtra
  // = 8 describes.
  DEVMODEW dm;
  DWORD signature;
  DWORD merges;
};
// 228 is the 220 bytes of DEVMODEW plus the 8 private bytes. The 8-bit size 228 - 64 follows
// because DEVMODEA's two 32-character names take 64 bytes fewer.
static_assert(sizeof(TestRecord) == 228);
// Must equal the driver's signature, because the driver's merge carries the count over only from a
// record that has it.
constexpr DWORD kSignature = 0x44495554;

class DriverUiTest : public SpoolTest {
 protected:
  // Both drivers are installed before the printer is added with kInterfaceTestDriver on USB001, so
  // the printer's first record comes from the interface driver.
  void SetUp() override {
    SpoolTest::SetUp();
    InstallTestDriver();
    InstallInterfaceDriver();
    printer_ = PrinterAdd(name_, u"USB001", 0, kInterfaceTestDriver);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    ClosePrinter(printer_);
    SpoolTest::TearDown();
  }

  // A record as a program fills it in: the driver's shape, the fields given.
  static TestRecord Record(short orientation, short copies, DWORD media) {
    // Zero-initialised, so signature is 0 and the driver's merge starts the count afresh: merging
    // this record always yields merges 1. dmDeviceName is left empty, and the merge supplies the
    // driver's name.
    TestRecord record{};
    record.dm.dmSize = sizeof(DEVMODEW);
    record.dm.dmDriverExtra = 8;
    record.dm.dmFields = DM_ORIENTATION | DM_COPIES | DM_MEDIATYPE;
    record.dm.dmOrientation = orientation;
    record.dm.dmCopies = copies;
    record.dm.dmMediaType = media;
    return record;
  }

  // The record GetPrinter shows at `level` (2, 8 or 9); nothing for none.
  std::optional<TestRecord> Stored(HANDLE printer, DWORD level) {
    // Calls GetPrinterW once for the size, then reads. PRINTER_INFO_8W and 9W both hold only
    // pDevMode, so one cast serves levels 8 and 9. Every record seen here must be the driver's 228
    // bytes.
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, level, buffer.data(), needed, &needed)) return std::nullopt;
    const DEVMODEW* devMode = level == 2 ? reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                         : reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (!devMode) return std::nullopt;
    EXPECT_EQ(devMode->dmSize + devMode->dmDriverExtra, sizeof(TestRecord));
    TestRecord record;
    std::memcpy(&record, devMode, sizeof record);
    return record;
  }

  // Levels 8 and 9 share PRINTER_INFO_8W's layout. A null record sends a null pDevMode, which at
  // level 9 removes the user's record.
  BOOL Store(HANDLE printer, DWORD level, TestRecord* record) {
    PRINTER_INFO_8W info{record ? &record->dm : nullptr};
    return SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&info), 0);
  }

  // The private bytes follow dm inside TestRecord, so passing &output->dm hands the driver the
  // whole 228-byte record.
  LONG Properties(TestRecord* output, TestRecord* input, DWORD mode) {
    return DocumentPropertiesW(nullptr, printer_, name_.data(), output ? &output->dm : nullptr, input ? &input->dm : nullptr, mode);
  }

  std::u16string name_ = u"UI Printer";
  HANDLE printer_ = nullptr;
};

TEST_F(DriverUiTest, ANewPrinterGetsTheDriversDefaultRecord) {
  for (DWORD level : {2u, 8u}) {
    auto stored = Stored(printer_, level);
    ASSERT_TRUE(stored) << level;
    EXPECT_EQ(stored->signature, kSignature);
    EXPECT_EQ(stored->merges, 0u) << "the driver's default, as DrvConvertDevMode made it";
    EXPECT_EQ(std::u16string(stored->dm.dmDeviceName), u"UI Test Model");
  }
  EXPECT_FALSE(Stored(printer_, 9)) << "no user record yet";
}

TEST_F(DriverUiTest, DocumentPropertiesAnswersEachModeThroughTheDriver) {
  // Mode 0 asks for the record's size: 228, the size the driver reports.
  EXPECT_EQ(Properties(nullptr, nullptr, 0), 228);

  TestRecord output{};
  // The printer's default record has merges 0, and this merge adds one.
  ASSERT_EQ(Properties(&output, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(output.merges, 1u) << "the printer's default record, merged once";
  EXPECT_EQ(output.dm.dmCopies, 1);

  // Copies 50 is outside 1..9 and falls back to the default 1, while landscape and media 3 are
  // kept. The input has no signature, so the count starts at 0 and ends at 1.
  TestRecord input = Record(DMORIENT_LANDSCAPE, 50, 3);
  ASSERT_EQ(Properties(&output, &input, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(output.dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(output.dm.dmCopies, 1) << "50 copies are more than the driver takes";
  EXPECT_EQ(output.dm.dmMediaType, 3u);
  EXPECT_EQ(output.merges, 1u);

  // Without DM_OUT_BUFFER nothing is written.
  TestRecord untouched{};
  // Every byte is set to 0x5A, so any write would show in the comparison.
  std::memset(&untouched, 0x5A, sizeof untouched);
  const TestRecord before = untouched;
  EXPECT_EQ(Properties(&untouched, &input, DM_IN_BUFFER), IDOK);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);

  // The pages: confirmed they turn the output to landscape; 7 copies make the page cancel.
  input = Record(DMORIENT_PORTRAIT, 2, 2);
  // The driver merges first (copies 2), then its page presses OK, and applying turns the output to
  // landscape.
  ASSERT_EQ(Properties(&output, &input, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(output.dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(output.dm.dmCopies, 2);
  input = Record(DMORIENT_PORTRAIT, 7, 2);
  // Copies 7 makes the page press Cancel, which comes back as IDCANCEL.
  EXPECT_EQ(Properties(&output, &input, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
  input = Record(DMORIENT_PORTRAIT, 2, 2);
  // The advanced call runs the same sheet and returns 1 when it is confirmed.
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, name_.data(), &output.dm, &input.dm), 1);
  EXPECT_EQ(output.dm.dmOrientation, DMORIENT_LANDSCAPE);

  // DM_UPDATE keeps the result as the user's default record.
  input = Record(DMORIENT_PORTRAIT, 4, 3);
  ASSERT_EQ(Properties(&output, &input, DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE), IDOK);
  // Level 9 shows the user's record that DM_UPDATE kept.
  auto kept = Stored(printer_, 9);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->dm.dmCopies, 4);
  EXPECT_EQ(kept->dm.dmMediaType, 3u);

  // Opened by name when no handle is given.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), nullptr, nullptr, 0), 228);
}

TEST_F(DriverUiTest, TheEightBitDocumentPropertiesConvertsBothWays) {
  char name[] = "UI Printer";
  // 228 - 64 = 164: the same 8 private bytes after the shorter DEVMODEA.
  EXPECT_EQ(DocumentPropertiesA(nullptr, printer_, name, nullptr, nullptr, 0), 228 - 64);
  std::vector<BYTE> input(228 - 64), output(228 - 64);
  auto* narrowInput = reinterpret_cast<DEVMODEA*>(input.data());
  // Only the sizes, copies and media are set; the device name comes from the driver's merge.
  narrowInput->dmSize = sizeof(DEVMODEA);
  narrowInput->dmDriverExtra = 8;
  narrowInput->dmCopies = 4;
  narrowInput->dmMediaType = 2;
  ASSERT_EQ(
      DocumentPropertiesA(nullptr, printer_, name, reinterpret_cast<DEVMODEA*>(output.data()), narrowInput, DM_IN_BUFFER | DM_OUT_BUFFER),
      IDOK);
  const auto* narrowOutput = reinterpret_cast<const DEVMODEA*>(output.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(narrowOutput->dmDeviceName), "UI Test Model");
  EXPECT_EQ(narrowOutput->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(narrowOutput->dmCopies, 4);
  EXPECT_EQ(narrowOutput->dmMediaType, 2u);
  DWORD signature = 0;
  // The private part sits right after the 8-bit public part, and its signature shows it is the
  // driver's record.
  std::memcpy(&signature, output.data() + sizeof(DEVMODEA), sizeof signature);
  EXPECT_EQ(signature, kSignature);
}

TEST_F(DriverUiTest, DefaultRecordsAtLevels289AreCheckedByTheDriverAndKept) {
  // Media 9 is outside the driver's 1..4 range.
  TestRecord printerOwn = Record(DMORIENT_LANDSCAPE, 5, 9);
  ASSERT_TRUE(Store(printer_, 8, &printerOwn)) << GetLastError();
  auto stored = Stored(printer_, 8);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->dm.dmCopies, 5);
  EXPECT_EQ(stored->dm.dmMediaType, 1u) << "media 9 is refused by the driver's merge";
  // The record given has no signature, so the stored one shows a single merge.
  EXPECT_EQ(stored->merges, 1u);
  EXPECT_EQ(Stored(printer_, 2)->dm.dmCopies, 5) << "level 2 shows the printer's own without a user's";

  TestRecord userOwn = Record(DMORIENT_PORTRAIT, 3, 2);
  HANDLE user = PrinterOpen(name_, PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  // A user handle may not change the printer's own record at level 8, but it may set its own at
  // level 9.
  EXPECT_FALSE(Store(user, 8, &printerOwn));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(Store(user, 9, &userOwn)) << GetLastError();
  EXPECT_EQ(Stored(printer_, 9)->dm.dmCopies, 3);
  EXPECT_EQ(Stored(printer_, 2)->dm.dmCopies, 3) << "level 2 shows the user's own";
  EXPECT_EQ(Stored(printer_, 8)->dm.dmCopies, 5);

  // DocumentProperties starts from the user's record; so does a document.
  TestRecord output{};
  ASSERT_EQ(Properties(&output, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(output.dm.dmCopies, 3);
  // The user's record was merged once when it was set, so merging it again gives 2.
  EXPECT_EQ(output.merges, 2u);
  const DWORD job = JobSubmit(user, "data");
  ASSERT_NE(job, 0u);
  DWORD needed = 0;
  GetJobW(user, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetJobW(user, job, 2, info.data(), needed, &needed)) << GetLastError();
  const DEVMODEW* jobRecord = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(jobRecord, nullptr);
  EXPECT_EQ(jobRecord->dmCopies, 3);
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDriverName), kInterfaceTestDriver);

  // Removing the user's record brings back the printer's own; both stay with the machine.
  ASSERT_TRUE(Store(user, 9, nullptr));
  EXPECT_FALSE(Stored(printer_, 9));
  ClosePrinter(user);
  // A fresh handle shows that level 2 is back to the printer's own 5 copies.
  HANDLE again = PrinterOpen(name_, PRINTER_ACCESS_USE);
  EXPECT_EQ(Stored(again, 2)->dm.dmCopies, 5);
  ClosePrinter(again);

  // A record of another shape is converted by the driver first, then merged.
  DEVMODEW bare{};
  // A bare DEVMODEW: dmDriverExtra stays 0, so it has no private bytes and no signature.
  bare.dmSize = sizeof bare;
  bare.dmCopies = 6;
  bare.dmOrientation = DMORIENT_LANDSCAPE;
  PRINTER_INFO_8W info8{&bare};
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info8), 0)) << GetLastError();
  stored = Stored(printer_, 8);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->dm.dmCopies, 6);
  EXPECT_EQ(stored->dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(stored->signature, kSignature);
  // The stored record has the driver's shape and signature, and a single merge.
  EXPECT_EQ(stored->merges, 1u);
}

TEST_F(DriverUiTest, TheEightBitSetPrinterTakesAnEightBitRecord) {
  // 164 bytes: DEVMODEA plus the driver's 8 private bytes.
  std::vector<BYTE> narrow(228 - 64);
  auto* record = reinterpret_cast<DEVMODEA*>(narrow.data());
  record->dmSize = sizeof(DEVMODEA);
  record->dmDriverExtra = 8;
  record->dmCopies = 6;
  record->dmMediaType = 3;
  PRINTER_INFO_9A info{record};
  // PRINTER_INFO_9A holds only pDevMode, which points at the 8-bit record.
  ASSERT_TRUE(SetPrinterA(printer_, 9, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  auto stored = Stored(printer_, 9);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->dm.dmCopies, 6);
  EXPECT_EQ(stored->dm.dmMediaType, 3u);
  // The record left the name empty, so it comes from the driver's merge.
  EXPECT_EQ(std::u16string(stored->dm.dmDeviceName), u"UI Test Model");

  DWORD needed = 0;
  GetPrinterA(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(printer_, 2, buffer.data(), needed, &needed));
  auto* level2 = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
  EXPECT_EQ(level2->pDevMode->dmCopies, 6);
  char comment[] = "upstairs";
  level2->pComment = comment;
  // pDevMode is set to null for this level-2 set, and only the comment is checked afterwards, read
  // back through the wide call.
  level2->pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterA(printer_, 2, buffer.data(), 0)) << GetLastError();
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pComment), u"upstairs");
}

TEST_F(DriverUiTest, SetPrinterLevel2ChangesThePrinterAndItsOwnRecord) {
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  TestRecord record = Record(DMORIENT_PORTRAIT, 8, 4);
  // The record given at level 2 lands in the printer's own record, which is read back at level 8.
  info->pDevMode = &record.dm;
  // The attribute and the comment go in the same call and are read back below.
  info->Attributes |= PRINTER_ATTRIBUTE_ENABLE_DEVQ;
  std::u16string comment = u"by the door";
  info->pComment = comment.data();
  ASSERT_TRUE(SetPrinterW(printer_, 2, buffer.data(), 0)) << GetLastError();
  auto stored = Stored(printer_, 8);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->dm.dmCopies, 8);
  EXPECT_EQ(stored->dm.dmMediaType, 4u);
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_ENABLE_DEVQ);
  EXPECT_EQ(std::u16string(info->pComment), comment);

  std::u16string other = u"Other Name";
  info->pPrinterName = other.data();
  // Renaming through level 2 is refused with ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(SetPrinterW(printer_, 2, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // A null buffer at level 8 is an invalid parameter.
  EXPECT_FALSE(SetPrinterW(printer_, 8, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverUiTest, DeviceCapabilitiesPassesTheDriversAnswersThrough) {
  // A null output buffer still gets the driver's count, 2.
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, nullptr, nullptr), 2);
  WORD codes[2] = {};
  // The output parameter is typed LPWSTR, so the WORD array is cast; the driver copies two WORD
  // codes into it.
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes), nullptr), 2);
  EXPECT_EQ(codes[0], 0x4000);
  EXPECT_EQ(codes[1], 0x4001);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_COPIES, nullptr, nullptr), 9);
  // DC_TRUETYPE is not among the driver's cases, so its GDI_ERROR comes back as -1.
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_TRUETYPE, nullptr, nullptr), -1);
  // Without a record the driver is given the printer's default one.
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_FIELDS, nullptr, nullptr),
            static_cast<int>(DM_ORIENTATION | DM_COPIES | DM_MEDIATYPE));
  DEVMODEW own{};
  own.dmSize = sizeof own;
  // With DM_SCALE alone, the answer shows that the caller's own record reached the driver.
  own.dmFields = DM_SCALE;
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_FIELDS, nullptr, &own), static_cast<int>(DM_SCALE));

  // The driver writes two 64-unit wide names, and the 8-bit call returns them as two 64-byte
  // entries.
  char names[2][64] = {};
  EXPECT_EQ(DeviceCapabilitiesA("UI Printer", nullptr, DC_PAPERNAMES, names[0], nullptr), 2);
  EXPECT_STREQ(names[0], "UI Small");
  EXPECT_STREQ(names[1], "UI Large");
  // An unknown printer name fails with ERROR_INVALID_PRINTER_NAME.
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(DriverUiTest, ADriverWithoutAnInterfaceLibraryIsNamedAsSuch) {
  // Added without kInterfaceTestDriver, so its driver has no interface library to call.
  HANDLE plain = PrinterAdd(u"Plain Printer", u"USB002");
  ASSERT_NE(plain, nullptr);
  std::u16string name = u"Plain Printer";
  // DocumentProperties, DeviceCapabilities and PrinterProperties each fail with
  // ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(DocumentPropertiesW(nullptr, plain, name.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_FALSE(PrinterProperties(nullptr, plain));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  TestRecord record = Record(DMORIENT_PORTRAIT, 2, 2);
  EXPECT_FALSE(Store(plain, 8, &record)) << "a record no driver checked is not kept";
  ClosePrinter(plain);
}

TEST_F(DriverUiTest, ADocumentCarriesTheRecordItsHandleWasOpenedWith) {
  TestRecord record = Record(DMORIENT_LANDSCAPE, 4, 2);
  // The record given to OpenPrinterW becomes the one that documents sent on this handle carry.
  PRINTER_DEFAULTSW defaults = {nullptr, &record.dm, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(name_.data(), &handle, &defaults));
  const DWORD job = JobSubmit(handle, "data");
  ASSERT_NE(job, 0u);
  DWORD needed = 0;
  GetJobW(handle, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetJobW(handle, job, 2, info.data(), needed, &needed));
  const DEVMODEW* carried = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(carried, nullptr);
  // The job holds the record byte for byte, so its signature and merges are still 0.
  EXPECT_EQ(std::memcmp(carried, &record, sizeof record), 0);

  // The list of jobs at level 2 carries it too, after a job of the printer's own record.
  const DWORD second = JobSubmit(printer_, "more data");
  ASSERT_NE(second, 0u);
  DWORD count = 0;
  // The second job was sent through printer_, which was opened without a record. This lists from
  // job 0, at most 10 jobs, at level 2; the first call only sizes the buffer.
  EnumJobsW(handle, 0, 10, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> list(needed);
  ASSERT_TRUE(EnumJobsW(handle, 0, 10, 2, list.data(), needed, &needed, &count)) << GetLastError();
  ASSERT_EQ(count, 2u);
  const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(list.data());
  EXPECT_EQ(jobs[0].JobId, job);
  ASSERT_NE(jobs[0].pDevMode, nullptr);
  EXPECT_EQ(jobs[0].pDevMode->dmCopies, 4);
  EXPECT_EQ(jobs[1].JobId, second);
  ASSERT_NE(jobs[1].pDevMode, nullptr);
  EXPECT_EQ(jobs[1].pDevMode->dmCopies, 1) << "the driver's default record of the printer";
  // Position counts from 1, so the second job is at 2.
  EXPECT_EQ(jobs[1].Position, 2u);
  ClosePrinter(handle);
}

}  // namespace
