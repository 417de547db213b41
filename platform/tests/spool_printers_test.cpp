// Printers, drivers and monitors of the spooler: what AddPrinter and AddPrinterDriver store and
// where, the buffer protocol of the Get and Enum calls, access rights, and the last errors.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::HelperRun;
using kelo::testing::JobSubmit;
using kelo::testing::SpoolTest;

// Print settings under HKEY_LOCAL_MACHINE. The trailing backslash lets subkey names such as
// Printers\<name> be appended directly.
constexpr char16_t kPrintKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\";

// Returns a placeholder that no real value can equal, so a failed expectation shows whether the
// key or the value was missing. A type other than REG_SZ also counts as no string.
std::u16string RegistryString(const std::u16string& key, const char16_t* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return u"<no key>";
  char16_t text[512] = {};
  // Leaves the last char16_t of the zeroed buffer untouched, so the text always ends even when the
  // stored value has no terminator. A value longer than 510 bytes makes the query fail and comes
  // back as <no string>.
  DWORD size = sizeof text - 2;
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<no string>";
}

DWORD RegistryDword(const std::u16string& key, const char16_t* name) {
  HKEY opened = nullptr;
  // Gives 0xDEADBEEF, which none of the expected values equal, when the key can't be opened.
  // Neither the query's status nor the value's type is checked.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0xDEADBEEF;
  DWORD value = 0xDEADBEEF;
  DWORD size = sizeof value;
  RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  return value;
}

class PrintersTest : public SpoolTest {
 protected:
  // Every test here starts with the test driver installed, after the base fixture's setup has run.
  void SetUp() override {
    SpoolTest::SetUp();
    InstallTestDriver();
  }

  // Fails the call with a buffer one byte short, then fills a buffer of the size it asked for.
  template <typename Call>
  std::vector<BYTE> Deliver(Call&& call) {
    // Checks three points of the protocol in turn. A null buffer reports a nonzero size, a buffer
    // one byte short fails and reports the same size, and the exact size succeeds. The returned
    // vector is moved out, so the record's pointers into its storage stay valid for as long as the
    // caller keeps it.
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
    std::vector<BYTE> buffer(needed);
    DWORD again = 0;
    EXPECT_FALSE(call(buffer.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // If the short call reported a different size, the size would depend on the buffer passed,
    // which the protocol does not allow.
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(call(buffer.data(), needed, &again)) << GetLastError();
    return buffer;
  }
};

// Every pointer of a record must lie inside the buffer the caller gave.
template <typename Char>
bool Inside(const std::vector<BYTE>& buffer, const Char* text) {
  // Only the first character's address is tested against [data, data + size), so a string that
  // runs past the end still passes, and a null pointer fails.
  const auto* at = reinterpret_cast<const BYTE*>(text);
  return at >= buffer.data() && at < buffer.data() + buffer.size();
}

TEST_F(PrintersTest, AddPrinterKeepsTheWindowsLayoutAndInitialisesTheDriver) {
  HANDLE printer = PrinterAdd(u"Label Printer", u"USB001");
  ASSERT_NE(printer, nullptr) << GetLastError();
  ClosePrinter(printer);

  const std::u16string print = kPrintKey;
  // AddPrinter is expected to write the registry layout Windows uses: the printer under Printers,
  // the driver under its environment and version, and the monitor under Monitors.
  EXPECT_EQ(RegistryString(print + u"Printers\\Label Printer", u"Port"), u"USB001");
  EXPECT_EQ(RegistryString(print + u"Printers\\Label Printer", u"Printer Driver"), u"Test Driver");
  EXPECT_EQ(RegistryString(print + u"Printers\\Label Printer", u"Name"), u"Label Printer");
  // Only the LOCAL bit is checked, so other attribute bits may be set as well.
  EXPECT_EQ(RegistryDword(print + u"Printers\\Label Printer", u"Attributes") & PRINTER_ATTRIBUTE_LOCAL,
            static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL));
  const std::u16string driverKey = print + u"Environments\\Windows x64\\Drivers\\Version-3\\Test Driver";
  EXPECT_EQ(RegistryString(driverKey, u"Driver"), u"testdrv.dll");
  EXPECT_EQ(RegistryString(driverKey, u"Configuration File"), u"testcfg.dll");
  EXPECT_EQ(RegistryString(driverKey, u"Data File"), u"test.dat");
  EXPECT_EQ(RegistryString(driverKey, u"Monitor"), u"Test Mon");
  EXPECT_EQ(RegistryDword(driverKey, u"Version"), 3u);
  EXPECT_EQ(RegistryString(print + u"Monitors\\Test Mon", u"Driver"), u"testmon.dll");

  // The configuration library's DrvPrinterEvent ran on the new printer, without a user interface.
  EXPECT_EQ(RegistryString(print + u"Printers\\Label Printer\\PrinterDriverData", u"Model"), u"Test Model");
  EXPECT_EQ(RegistryDword(print + u"Printers\\Label Printer\\PrinterDriverData", u"EventFlags"), 1u);
  // The check runs in another process. Elsewhere in this file exit code 0 is expected where the
  // item should exist and 1 where it should not.
  EXPECT_EQ(HelperRun({"expect-form", "Test Label", "2"}), 0);
}

TEST_F(PrintersTest, AddPrinterRefusesWhatTheSpoolerRefuses) {
  // This printer makes the case-insensitive clash in the first case possible.
  HANDLE first = PrinterAdd(u"Taken");
  ASSERT_NE(first, nullptr);
  ClosePrinter(first);

  struct Case {
    const char* what;
    std::u16string name, port, driver, datatype;
    DWORD level;
    DWORD error;
  };
  // Each case has exactly one bad field and all the others valid, so the error must come from that
  // field. An empty port or datatype is passed as a null pointer, not as an empty string.
  const Case cases[] = {
      {"name in use, other case", u"TAKEN", u"USB001", u"Test Driver", u"", 2, ERROR_PRINTER_ALREADY_EXISTS},
      {"unknown driver", u"New", u"USB001", u"No Such Driver", u"", 2, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"comma in the name", u"A,B", u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"backslash in the name", u"A\\B", u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"tab in the name", u"A\tB", u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"line end in the name", u"A\nB", u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"C1 control in the name", u"A\u0085B", u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"221 characters", std::u16string(221, u'n'), u"USB001", u"Test Driver", u"", 2, ERROR_INVALID_PRINTER_NAME},
      {"no port", u"New", u"", u"Test Driver", u"", 2, ERROR_UNKNOWN_PORT},
      {"other datatype", u"New", u"USB001", u"Test Driver", u"NT EMF 1.008", 2, ERROR_INVALID_DATATYPE},
      {"level 1", u"New", u"USB001", u"Test Driver", u"", 1, ERROR_INVALID_LEVEL},
  };
  // Each case is copied, so data() on its strings gives the mutable pointers PRINTER_INFO_2W
  // holds, valid until the iteration ends.
  for (Case c : cases) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = c.name.data();
    info.pPortName = c.port.empty() ? nullptr : c.port.data();
    info.pDriverName = c.driver.data();
    info.pDatatype = c.datatype.empty() ? nullptr : c.datatype.data();
    EXPECT_EQ(AddPrinterW(nullptr, c.level, reinterpret_cast<LPBYTE>(&info)), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // None of the refused calls that used the name New may have left a printer behind.
  EXPECT_EQ(HelperRun({"expect-printer", "New"}), 1);
}

TEST_F(PrintersTest, GetPrinterLevel2FollowsTheBufferProtocol) {
  HANDLE printer = PrinterAdd(u"Label Printer", u"USB003");
  ASSERT_NE(printer, nullptr);
  const auto buffer = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // A local printer has no server name, so the pointer is null rather than an empty string.
  EXPECT_EQ(info.pServerName, nullptr);
  EXPECT_EQ(std::u16string(info.pPrinterName), u"Label Printer");
  EXPECT_EQ(std::u16string(info.pPortName), u"USB003");
  EXPECT_EQ(std::u16string(info.pDriverName), u"Test Driver");
  EXPECT_EQ(std::u16string(info.pPrintProcessor), u"winprint");
  EXPECT_EQ(std::u16string(info.pDatatype), u"RAW");
  // pParameters must point into the buffer even though no parameters were set, so an empty value
  // is handed out as a string and not as null.
  EXPECT_TRUE(Inside(buffer, info.pPrinterName) && Inside(buffer, info.pPortName) && Inside(buffer, info.pParameters));
  // No DEVMODE was given at creation, so none comes back.
  EXPECT_EQ(info.pDevMode, nullptr);
  EXPECT_EQ(info.Status, 0u);
  EXPECT_EQ(info.cJobs, 0u);
  EXPECT_TRUE(info.Attributes & PRINTER_ATTRIBUTE_LOCAL);

  DWORD needed = 0;
  // A null pcbNeeded is refused with its own error, even though the zero-size call would fail
  // anyway.
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_X_NULL_REF_POINTER));
  EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(printer);
}

TEST_F(PrintersTest, TheEightBitCallsGiveUtf8AndLevel4IsTheShortRecord) {
  HANDLE printer = PrinterAdd(u"\u00C9tiquette");
  ASSERT_NE(printer, nullptr);
  // The A calls convert text to UTF-8, so U+00C9 comes back as the bytes C3 89.
  const auto level2 = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterA(printer, 2, data, size, needed); });
  const auto& info2 = *reinterpret_cast<const PRINTER_INFO_2A*>(level2.data());
  EXPECT_STREQ(info2.pPrinterName, "\xC3\x89tiquette");
  EXPECT_STREQ(info2.pPortName, "USB001");
  // Level 4 is the short record, holding only the name, the server and the attributes.
  const auto level4 = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 4, data, size, needed); });
  const auto& info4 = *reinterpret_cast<const PRINTER_INFO_4W*>(level4.data());
  EXPECT_EQ(std::u16string(info4.pPrinterName), u"\u00C9tiquette");
  EXPECT_EQ(info4.pServerName, nullptr);
  EXPECT_TRUE(info4.Attributes & PRINTER_ATTRIBUTE_LOCAL);
  ClosePrinter(printer);
}

TEST_F(PrintersTest, ThePrintersDevModeComesBackWholeInEitherWidth) {
  // A DEVMODEW followed by 8 driver-private bytes. dmDriverExtra is set to 8 so that both parts
  // must be stored and returned.
  struct {
    DEVMODEW publicPart;
    BYTE privatePart[8];
  } devMode{};
  // Copies one character fewer than the field holds, so the zeroed struct keeps a terminator.
  std::u16string(u"RZ-T300").copy(devMode.publicPart.dmDeviceName, CCHDEVICENAME - 1);
  std::u16string(u"Label 2x1").copy(devMode.publicPart.dmFormName, CCHFORMNAME - 1);
  devMode.publicPart.dmSize = sizeof(DEVMODEW);
  devMode.publicPart.dmDriverExtra = sizeof devMode.privatePart;
  devMode.publicPart.dmFields = DM_FORMNAME | DM_MEDIATYPE;
  devMode.publicPart.dmMediaType = 6;
  // Distinct private bytes let the comparisons below catch any byte that is lost or moved.
  for (BYTE i = 0; i < 8; ++i) devMode.privatePart[i] = static_cast<BYTE>(0xA0 + i);
  std::u16string name = u"With DevMode", port = u"USB001", driver = kelo::testing::kTestDriver;
  PRINTER_INFO_2W request{};
  request.pPrinterName = name.data();
  request.pPortName = port.data();
  request.pDriverName = driver.data();
  request.pDevMode = &devMode.publicPart;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&request));
  ASSERT_NE(printer, nullptr) << GetLastError();

  const auto wide = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(wide.data())->pDevMode;
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(Inside(wide, stored));
  // The stored DEVMODE must lie inside the returned buffer and match the given record byte for
  // byte, private part included.
  EXPECT_EQ(std::memcmp(stored, &devMode, sizeof devMode), 0);

  // The narrow form converts both names to 8-bit, sets dmSize to the DEVMODEA size and keeps the
  // field bits and media type.
  const auto narrow = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterA(printer, 2, data, size, needed); });
  const DEVMODEA* narrowed = reinterpret_cast<const PRINTER_INFO_2A*>(narrow.data())->pDevMode;
  ASSERT_NE(narrowed, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(narrowed->dmDeviceName), "RZ-T300");
  EXPECT_STREQ(reinterpret_cast<const char*>(narrowed->dmFormName), "Label 2x1");
  EXPECT_EQ(narrowed->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(narrowed->dmDriverExtra, 8);
  EXPECT_EQ(narrowed->dmFields, static_cast<DWORD>(DM_FORMNAME | DM_MEDIATYPE));
  EXPECT_EQ(narrowed->dmMediaType, 6u);
  // The private bytes must follow directly after the shorter narrow public part, at
  // sizeof(DEVMODEA).
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(narrowed) + sizeof(DEVMODEA), devMode.privatePart, 8), 0);

  // A stored record whose sizes do not add up is not handed out.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kPrintKey) + u"Printers\\With DevMode").c_str(), 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  // Stores a value one byte shorter than the record under the name the spooler reads it from.
  // Deliver must still succeed, so only the DEVMODE is dropped and not the whole call.
  ASSERT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&devMode), sizeof devMode - 1),
            ERROR_SUCCESS);
  RegCloseKey(key);
  const auto damaged = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(damaged.data())->pDevMode, nullptr);
  ClosePrinter(printer);
}

TEST_F(PrintersTest, SetPrinterSetsTheStatusWordForAdministratorsOnly) {
  HANDLE printer = PrinterAdd(u"Label Printer");
  ASSERT_NE(printer, nullptr);
  // Level 0 with PRINTER_CONTROL_SET_STATUS carries the status word in the pointer argument
  // itself, hence the cast through ULONG_PTR. The handle from PrinterAdd may set it, and a
  // use-only handle reads it back.
  ASSERT_TRUE(
      SetPrinterW(printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(PRINTER_STATUS_OFFLINE)), PRINTER_CONTROL_SET_STATUS));
  HANDLE user = PrinterOpen(u"Label Printer", PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  const auto buffer = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(user, 2, data, size, needed); });
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Status, static_cast<DWORD>(PRINTER_STATUS_OFFLINE));

  struct Case {
    HANDLE handle;
    DWORD level, status, command, error;
  };
  // Each case fails for one reason: the use-only handle is denied, PAUSED is not taken by
  // SET_STATUS, the pause command is unsupported, 9 is refused as a command, level 3 is unknown,
  // and a level-2 change needs its record.
  const Case cases[] = {
      {user, 0, PRINTER_STATUS_WAITING, PRINTER_CONTROL_SET_STATUS, ERROR_ACCESS_DENIED},
      {printer, 0, PRINTER_STATUS_PAUSED, PRINTER_CONTROL_SET_STATUS, ERROR_INVALID_PARAMETER},
      {printer, 0, 0, PRINTER_CONTROL_PAUSE, ERROR_NOT_SUPPORTED},
      {printer, 0, 0, 9, ERROR_INVALID_PRINTER_COMMAND},
      {printer, 3, 0, 0, ERROR_INVALID_LEVEL},
      {printer, 2, 0, 0, ERROR_INVALID_PARAMETER},  // a level-2 change needs its record
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SetPrinterW(c.handle, c.level, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(c.status)), c.command));
    // The command is streamed to tell the cases apart on failure, though the cases with command 0
    // share it.
    EXPECT_EQ(GetLastError(), c.error) << c.command;
  }
  ClosePrinter(user);
  ClosePrinter(printer);
}

TEST_F(PrintersTest, EnumPrintersListsTheLocalPrinters) {
  // Both outputs start at 1, so the empty case shows that each is written as 0, and an empty list
  // is a success rather than an error.
  DWORD needed = 1;
  DWORD returned = 1;
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));  // none at all
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);

  // The printers are added in reverse order, so the listing's First-before-Second order must come
  // from the names.
  for (const char16_t* name : {u"Second", u"First"}) {
    HANDLE printer = PrinterAdd(name);
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
  }
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A failed sizing call reports no records.
  EXPECT_EQ(returned, 0u);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(printers[0].pPrinterName), u"First");
  EXPECT_EQ(std::u16string(printers[1].pPrinterName), u"Second");
  EXPECT_EQ(std::u16string(printers[1].pDriverName), u"Test Driver");

  // A remote server name is refused with ERROR_INVALID_NAME.
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, const_cast<char*>("\\\\elsewhere"), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(HelperRun({"expect-printer", "Second"}), 0);  // the 8-bit listing, from another process
}

TEST_F(PrintersTest, OpenPrinterFindsPrintersByNameWithoutRegardToCase) {
  HANDLE printer = PrinterAdd(u"Label Printer");
  ASSERT_NE(printer, nullptr);
  // Names match without regard to case.
  HANDLE other = PrinterOpen(u"LABEL printer", PRINTER_ACCESS_USE);
  EXPECT_NE(other, nullptr);
  ClosePrinter(other);

  EXPECT_EQ(PrinterOpen(u"No Such Printer", PRINTER_ACCESS_USE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  std::u16string emf = u"NT EMF 1.008";
  std::u16string name = u"Label Printer";
  // Defaults asking for the EMF datatype make the open itself fail, as only RAW is accepted.
  PRINTER_DEFAULTSW defaults = {emf.data(), nullptr, PRINTER_ACCESS_USE};
  HANDLE refused = nullptr;
  EXPECT_FALSE(OpenPrinterW(name.data(), &refused, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));

  HANDLE server = nullptr;
  // A null name opens the server rather than a printer. That handle can be closed but is refused
  // by GetPrinter.
  ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(server, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(server));
  // Once closed, the handle is invalid, so closing it a second time fails.
  EXPECT_FALSE(ClosePrinter(server));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(printer);
}

TEST_F(PrintersTest, DeletePrinterNeedsTheDeleteRightAndTakesTheJobsAlong) {
  HANDLE printer = PrinterAdd(u"Doomed");
  ASSERT_NE(printer, nullptr);
  // The queued job must be removed together with the printer.
  const DWORD job = JobSubmit(printer, "queued data");
  ASSERT_NE(job, 0u);
  // 100000 + job gives six digits, and substr(1) drops the leading 1 to leave five: job 42 gives
  // 100042 and then 00042.SPL.
  const std::string spoolFile = HostPath("C:\\Windows\\System32\\spool\\PRINTERS\\" + std::to_string(100000 + job).substr(1) + ".SPL");
  EXPECT_TRUE(std::filesystem::exists(spoolFile));

  HANDLE user = PrinterOpen(u"Doomed", PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  // A handle opened with PRINTER_ACCESS_USE lacks the delete right. Only the handle from
  // PrinterAdd may delete.
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(DeletePrinter(printer));
  EXPECT_FALSE(std::filesystem::exists(spoolFile));

  DWORD needed = 0;
  // The old handle stays open but reports ERROR_PRINTER_DELETED.
  EXPECT_FALSE(GetPrinterW(user, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
  EXPECT_EQ(PrinterOpen(u"Doomed", PRINTER_ACCESS_USE), nullptr);
  // A new printer of the same name is not the one the old handles named.
  HANDLE again = PrinterAdd(u"Doomed");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(GetPrinterW(user, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
  ClosePrinter(again);
  ClosePrinter(user);
  ClosePrinter(printer);
}

TEST_F(PrintersTest, GetPrinterDriverGivesTheFilesInTheDriverDirectory) {
  HANDLE printer = PrinterAdd(u"Label Printer");
  ASSERT_NE(printer, nullptr);
  // A null environment means the spooler's own, Windows x64. Files come back as full paths in its
  // version-3 folder.
  const auto level2 =
      Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterDriverW(printer, nullptr, 2, data, size, needed); });
  const auto& info = *reinterpret_cast<const DRIVER_INFO_2W*>(level2.data());
  EXPECT_EQ(info.cVersion, 3u);
  EXPECT_EQ(std::u16string(info.pName), u"Test Driver");
  EXPECT_EQ(std::u16string(info.pEnvironment), u"Windows x64");
  EXPECT_EQ(std::u16string(info.pDriverPath), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testdrv.dll");
  EXPECT_EQ(std::u16string(info.pDataFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\test.dat");
  EXPECT_EQ(std::u16string(info.pConfigFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testcfg.dll");
  const auto level3 = Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) {
    return GetPrinterDriverA(printer, const_cast<char*>("Windows x64"), 3, data, size, needed);
  });
  // Level 3 adds the monitor the driver was installed with.
  EXPECT_STREQ(reinterpret_cast<const DRIVER_INFO_3A*>(level3.data())->pMonitorName, "Test Mon");

  DWORD needed = 0;
  // Windows NT x86 is a known environment with no driver installed, while Windows 4.0 is not known
  // at all, so the two fail with different errors.
  EXPECT_FALSE(GetPrinterDriverA(printer, const_cast<char*>("Windows NT x86"), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_FALSE(GetPrinterDriverA(printer, const_cast<char*>("Windows 4.0"), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  ClosePrinter(printer);
}

TEST_F(PrintersTest, GetPrinterDriverDirectoryNamesTheFolderOfEachEnvironment) {
  char narrow[512];
  DWORD needed = 0;
  // The A call counts bytes, so needed is the path's length plus one for its terminator. On the
  // host, the folder holds a 3 subfolder.
  ASSERT_TRUE(
      GetPrinterDriverDirectoryA(nullptr, const_cast<char*>("Windows x64"), 1, reinterpret_cast<LPBYTE>(narrow), sizeof narrow, &needed));
  EXPECT_STREQ(narrow, "C:\\Windows\\System32\\spool\\drivers\\x64");
  EXPECT_EQ(needed, std::strlen(narrow) + 1);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(std::string(narrow) + "\\3")));

  const std::u16string x86 = u"C:\\Windows\\System32\\spool\\drivers\\W32X86";
  std::u16string environment = u"Windows NT x86";
  // The W call's needed is also in bytes, two per character including the terminator.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, environment.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, (x86.size() + 1) * 2);
  // The buffer is prefilled with question marks so the comparison shows that the call wrote every
  // character.
  std::u16string wide(x86.size(), u'?');
  wide.push_back(u'\0');
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, environment.data(), 1, reinterpret_cast<LPBYTE>(wide.data()), needed, &needed));
  EXPECT_EQ(std::u16string(wide.c_str()), x86);
  // Level 2 is refused even with a large enough buffer.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(narrow), sizeof narrow, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(PrintersTest, AddPrinterDriverTakesItsFilesFromTheDriverDirectory) {
  const std::string root = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64");
  // Only each path's file name is used. The render driver is named under another folder, yet it is
  // taken from the environment's driver folder and moved into its version-3 subfolder.
  std::ofstream(root + "/newdrv.dll") << "new render driver";  // waiting beside the "3" folder
  std::u16string name = u"New Driver", environment = u"Windows x64", driverFile = u"C:\\anywhere\\newdrv.dll", dataFile = u"test.dat",
                 configFile = u"testcfg.dll", monitor = u"No Such Mon", missing = u"missing.dll";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = environment.data();
  driver.pDriverPath = driverFile.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();

  // Each refused call changes one field of an otherwise valid record: first an unknown monitor,
  // then a config file missing from the driver folder, then version 2.
  driver.pMonitorName = monitor.data();
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
  driver.pMonitorName = nullptr;
  driver.pConfigFile = missing.data();
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  driver.pConfigFile = configFile.data();
  driver.cVersion = 2;
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  driver.cVersion = 3;
  // Level 2 succeeds with the same record, since its monitor field is already null again.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  // The file is moved, not copied: it appears under 3 and is gone from the folder it waited in.
  EXPECT_TRUE(std::filesystem::exists(root + "/3/newdrv.dll"));
  EXPECT_FALSE(std::filesystem::exists(root + "/newdrv.dll"));
}

TEST_F(PrintersTest, DriversAndMonitorsInUseStay) {
  HANDLE printer = PrinterAdd(u"Label Printer");
  ASSERT_NE(printer, nullptr);
  char environment[] = "Windows x64";
  char driver[] = "Test Driver";
  char monitor[] = "Test Mon";
  // A driver or monitor that a printer still uses cannot be deleted.
  EXPECT_FALSE(DeletePrinterDriverA(nullptr, environment, driver));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  EXPECT_FALSE(DeleteMonitorA(nullptr, environment, monitor));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));

  std::u16string name = kelo::testing::kTestMonitor, library = u"testmon.dll", absent = u"absent.dll";
  MONITOR_INFO_2W again = {name.data(), nullptr, library.data()};
  // A monitor can be added only under a new name and only when its library is found.
  EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&again)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
  std::u16string other = u"Other Mon";
  MONITOR_INFO_2W lacking = {other.data(), nullptr, absent.data()};
  EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&lacking)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // Once the queue is gone, monitor first and then driver, as the removal tools do.
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_TRUE(DeleteMonitorA(nullptr, environment, monitor)) << GetLastError();
  EXPECT_TRUE(DeletePrinterDriverA(nullptr, environment, driver)) << GetLastError();
  EXPECT_FALSE(DeleteMonitorA(nullptr, environment, monitor));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
  EXPECT_FALSE(DeletePrinterDriverA(nullptr, environment, driver));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(PrintersTest, DriversAndMonitorsAreListedWithTheirFiles) {
  const std::string folder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64");
  std::ofstream(folder + "/second.dll") << "second render driver";
  std::ofstream(folder + "/profile.icm") << "profile";
  std::u16string name = u"Second Driver", environment = u"Windows x64", driverFile = u"second.dll", dataFile = u"test.dat",
                 configFile = u"testcfg.dll", dependents = std::u16string(u"profile.icm") + u'\0' + u'\0';
  DRIVER_INFO_3W second{};
  second.cVersion = 3;
  second.pName = name.data();
  second.pEnvironment = environment.data();
  second.pDriverPath = driverFile.data();
  second.pDataFile = dataFile.data();
  second.pConfigFile = configFile.data();
  second.pDependentFiles = dependents.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&second))) << GetLastError();

  DWORD count = 0;
  const auto buffer = Deliver(
      [&](LPBYTE data, DWORD size, LPDWORD needed) { return EnumPrinterDriversW(nullptr, nullptr, 3, data, size, needed, &count); });
  ASSERT_EQ(count, 2u);
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  const std::u16string version3 = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
  // Records may come back in any order, so each is matched by name, and seen shows that both were
  // found.
  int seen = 0;
  for (DWORD i = 0; i < count; ++i) {
    ASSERT_TRUE(Inside(buffer, drivers[i].pName) && Inside(buffer, drivers[i].pDriverPath));
    EXPECT_EQ(drivers[i].cVersion, 3u);
    EXPECT_EQ(std::u16string(drivers[i].pEnvironment), u"Windows x64");
    if (std::u16string(drivers[i].pName) == u"Test Driver") {
      ++seen;
      EXPECT_EQ(std::u16string(drivers[i].pDriverPath), version3 + u"testdrv.dll");
      EXPECT_EQ(std::u16string(drivers[i].pMonitorName), u"Test Mon");
      // A driver with no dependent files gets a null pointer, not an empty list.
      EXPECT_EQ(drivers[i].pDependentFiles, nullptr);
    } else if (std::u16string(drivers[i].pName) == u"Second Driver") {
      ++seen;
      EXPECT_EQ(std::u16string(drivers[i].pDataFile), version3 + u"test.dat");
      ASSERT_NE(drivers[i].pDependentFiles, nullptr);
      // Dependent files come back as full paths in the version-3 folder.
      EXPECT_EQ(std::u16string(drivers[i].pDependentFiles), version3 + u"profile.icm");
      // profile.icm is 11 characters long, so index version3.size() + 11 is its terminator and the
      // next index is the empty string that ends the list.
      EXPECT_EQ(drivers[i].pDependentFiles[version3.size() + 11 + 1], u'\0');  // the list's end
      EXPECT_EQ(drivers[i].pMonitorName, nullptr);
    }
  }
  EXPECT_EQ(seen, 2);

  // Level 2 records follow one another at their own size; other environments have none.
  const auto level2 = Deliver(
      [&](LPBYTE data, DWORD size, LPDWORD needed) { return EnumPrinterDriversW(nullptr, nullptr, 2, data, size, needed, &count); });
  ASSERT_EQ(count, 2u);
  // Indexing short2[1] is only right if level-2 records are packed at their own size and not at
  // the level-3 size.
  const auto* short2 = reinterpret_cast<const DRIVER_INFO_2W*>(level2.data());
  EXPECT_TRUE(Inside(level2, short2[1].pConfigFile));
  std::u16string x86 = u"Windows NT x86";
  DWORD none = 99;
  // An environment without drivers succeeds with no records and a need of 0. none starts at 99 so
  // the zero must actually be written.
  EXPECT_TRUE(EnumPrinterDriversW(nullptr, x86.data(), 3, nullptr, 0, &none, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(none, 0u);
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 4, nullptr, 0, &none, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  const auto monitors =
      Deliver([&](LPBYTE data, DWORD size, LPDWORD needed) { return EnumMonitorsW(nullptr, 2, data, size, needed, &count); });
  // Only the test monitor is installed, and it is listed with its library and environment.
  ASSERT_EQ(count, 1u);
  const auto* monitor = reinterpret_cast<const MONITOR_INFO_2W*>(monitors.data());
  EXPECT_EQ(std::u16string(monitor->pName), u"Test Mon");
  EXPECT_EQ(std::u16string(monitor->pDLLName), u"testmon.dll");
  EXPECT_EQ(std::u16string(monitor->pEnvironment), u"Windows x64");
}

TEST_F(PrintersTest, DriverAndMonitorNamesWithControlCharactersAreRefused) {
  std::u16string environment = u"Windows x64", driverFile = u"testdrv.dll", dataFile = u"test.dat", configFile = u"testcfg.dll",
                 library = u"testmon.dll";
  // Tab, line feed and DEL are refused in driver and monitor names alike, with every other field
  // valid. name is copied per iteration so that data() gives the mutable pointer both records
  // need.
  for (std::u16string name : {std::u16string(u"Tab\tDriver"), std::u16string(u"Line\nDriver"), std::u16string(u"Del\u007F")}) {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    MONITOR_INFO_2W monitor = {name.data(), nullptr, library.data()};
    EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
