// Printer data values, the form database and the Standard TCP/IP port monitor's AddPort:
// the size query and ERROR_MORE_DATA of printer data, the three kinds of forms, the port
// record in the registry, and what each refuses.
#include <cstring>
#include <string>
#include <vector>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::HelperRun;
using kelo::testing::SpoolPrinterTest;
using kelo::testing::SpoolTest;

// Form helpers over the printer_ handle that SpoolPrinterTest provides: one reads the whole form
// list, the other adds one form and reports the outcome as an error code.
class DataFormsTest : public SpoolPrinterTest {
 protected:
  // Sizes the list with a null buffer first, which must fail with ERROR_INSUFFICIENT_BUFFER and
  // report the byte count, then reads into storage. The returned copies keep pName pointing into
  // storage, so the caller must keep storage alive for as long as it reads the names.
  std::vector<FORM_INFO_1W> FormsList(std::vector<BYTE>& storage) const {
    DWORD needed = 0;
    DWORD count = 0;
    EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumFormsW(printer_, 1, storage.data(), needed, &needed, &count));
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(storage.data());
    return std::vector<FORM_INFO_1W>(forms, forms + count);
  }

  // name is taken by value so that name.data() gives the writable pointer FORM_INFO_1W's pName
  // wants. Returns ERROR_SUCCESS or the last error, so a test compares one code per case.
  static DWORD FormAdd(HANDLE handle, std::u16string name, DWORD flags, SIZEL size, RECTL area) {
    FORM_INFO_1W form = {flags, name.data(), size, area};
    return AddFormW(handle, 1, reinterpret_cast<LPBYTE>(&form)) ? ERROR_SUCCESS : GetLastError();
  }
};

TEST_F(DataFormsTest, PrinterDataAsksForMoreRoomWithTheSizeAndType) {
  // Only the first five bytes are nonzero; the 88-byte size is what the size queries below check.
  const BYTE value[88] = {1, 2, 3, 4, 5};
  std::u16string name = u"InstalledForm";
  ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, const_cast<BYTE*>(value), sizeof value), static_cast<DWORD>(ERROR_SUCCESS));

  // The size query of a reader that expects an exact binary value.
  DWORD type = 0;
  // A null buffer of size 0 still gets the full size and the type back, but with ERROR_MORE_DATA
  // rather than success.
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, name.data(), &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, sizeof value);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  BYTE read[88] = {};
  // 87 bytes is one short of the value and still gets ERROR_MORE_DATA; the exact 88 succeeds.
  EXPECT_EQ(GetPrinterDataW(printer_, name.data(), &type, read, 87, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(GetPrinterDataW(printer_, name.data(), &type, read, sizeof read, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::memcmp(read, value, sizeof value), 0);

  std::u16string missing = u"PenData1";
  // A missing value comes back as the status and is also left as the last error.
  EXPECT_EQ(GetPrinterDataW(printer_, missing.data(), &type, read, sizeof read, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A null size pointer is refused with RPC_X_NULL_REF_POINTER instead of a normal error code.
  EXPECT_EQ(GetPrinterDataW(printer_, name.data(), &type, read, sizeof read, nullptr), static_cast<DWORD>(RPC_X_NULL_REF_POINTER));
}

TEST_F(DataFormsTest, PrinterDataTextTravelsBetweenWidthsAndProcesses) {
  // Written wide here (the driver's way), read 8-bit by another process, and back.
  char16_t model[] = u"RZ-T300 \u00E9dition";
  std::u16string name = u"Model";
  // sizeof model counts the terminating unit, so the stored REG_SZ includes it.
  ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_SZ, reinterpret_cast<LPBYTE>(model), sizeof model),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The helper expects the accented letter as its UTF-8 bytes. The literal is split because the
  // letter d after \xA9 would otherwise be read as one more hex digit of the escape.
  EXPECT_EQ(HelperRun({"expect-data", "Label Printer", "Model",
                       "RZ-T300 \xC3\xA9"
                       "dition"}),
            0);
  EXPECT_EQ(HelperRun({"set-data", "Label Printer", "Location", "Shelf 3"}), 0);
  std::u16string location = u"Location";
  char16_t read[32] = {};
  DWORD type = 0;
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, location.data(), &type, reinterpret_cast<LPBYTE>(read), sizeof read, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // needed counts bytes with the terminator: "Shelf 3" is 7 units plus 1, so 16 bytes.
  EXPECT_EQ(needed, sizeof(u"Shelf 3"));
  EXPECT_EQ(std::u16string(read), u"Shelf 3");
}

TEST_F(DataFormsTest, SettingPrinterDataNeedsTheAdministerRight) {
  // A handle with only PRINTER_ACCESS_USE may read printer data but not write it.
  HANDLE user = PrinterOpen(u"Label Printer", PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  DWORD value = 7;
  std::u16string name = u"PtrPropData";
  EXPECT_EQ(SetPrinterDataW(user, name.data(), REG_BINARY, reinterpret_cast<LPBYTE>(&value), sizeof value),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD needed = 0;
  // Reading the value back shows that the refused write left nothing behind.
  EXPECT_EQ(GetPrinterDataW(user, name.data(), nullptr, nullptr, 0, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(user);
}

TEST_F(DataFormsTest, EnumFormsGivesBuiltInFormsThenTheAddedOnesWithTheirFlags) {
  // Form sizes are in thousandths of a millimetre, so 50800 x 25400 is a 2 by 1 inch label, an
  // inch being 25400.
  ASSERT_EQ(FormAdd(printer_, u"Label 50x25", FORM_USER, {50800, 25400}, {0, 0, 50800, 25400}), static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<BYTE> storage;
  const auto forms = FormsList(storage);
  // The list must hold at least Letter, the printer's form and the form just added.
  ASSERT_GE(forms.size(), 3u);
  EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
  EXPECT_EQ(forms[0].Flags, static_cast<DWORD>(FORM_BUILTIN));
  EXPECT_EQ(forms[0].Size.cx, 215900);  // 8.5 in
  EXPECT_EQ(forms[0].Size.cy, 279400);  // 11 in
  const FORM_INFO_1W* a4 = nullptr;
  // A4 is found by name rather than by position.
  for (const auto& form : forms) {
    if (std::u16string(form.pName) == u"A4") a4 = &form;
  }
  ASSERT_NE(a4, nullptr);
  // 210 by 297 mm in thousandths of a millimetre.
  EXPECT_EQ(a4->Size.cx, 210000);
  EXPECT_EQ(a4->ImageableArea.bottom, 297000);
  // The printer form the driver registered when the printer was added, then the user's.
  const auto& printerForm = forms[forms.size() - 2];
  EXPECT_EQ(std::u16string(printerForm.pName), u"Test Label");
  EXPECT_EQ(printerForm.Flags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(printerForm.ImageableArea.left, 1000);
  EXPECT_EQ(printerForm.ImageableArea.right, 49800);
  const auto& userForm = forms.back();
  EXPECT_EQ(std::u16string(userForm.pName), u"Label 50x25");
  EXPECT_EQ(userForm.Flags, static_cast<DWORD>(FORM_USER));
  EXPECT_EQ(userForm.Size.cy, 25400);
}

TEST_F(DataFormsTest, AddFormAndDeleteFormRefuseWhatTheSpoolerRefuses) {
  // The form the duplicate cases collide with, and the one deleted at the end.
  ASSERT_EQ(FormAdd(printer_, u"Label", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}), static_cast<DWORD>(ERROR_SUCCESS));
  struct Case {
    const char16_t* name;
    DWORD flags;
    SIZEL size;
    RECTL area;
    DWORD error;
  };
  // Names compare without case, so "LABEL" clashes with "Label" and "A4" with the built-in form.
  // An empty name, or one with a tab or newline, is refused. The area may not reach past the 60000
  // width, the width may not be 0, and no caller may add a FORM_BUILTIN form.
  const Case cases[] = {
      {u"LABEL", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_FILE_EXISTS},
      {u"A4", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_FILE_EXISTS},
      {u"", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_INVALID_FORM_NAME},
      {u"Tab\tLabel", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_INVALID_FORM_NAME},
      {u"Two\nLines", FORM_USER, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_INVALID_FORM_NAME},
      {u"Wide area", FORM_USER, {60000, 30000}, {0, 0, 60001, 30000}, ERROR_INVALID_FORM_SIZE},
      {u"No size", FORM_USER, {0, 30000}, {0, 0, 0, 30000}, ERROR_INVALID_FORM_SIZE},
      {u"Built in", FORM_BUILTIN, {60000, 30000}, {0, 0, 60000, 30000}, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // The name is narrowed unit by unit so that a failing case is named in the message; every case
    // name here is ASCII.
    EXPECT_EQ(FormAdd(printer_, c.name, c.flags, c.size, c.area), c.error)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }

  char builtin[] = "Letter";
  char unknown[] = "Nothing";
  char label[] = "label";
  // A built-in form cannot be deleted, an unknown name gets ERROR_INVALID_FORM_NAME, and "label"
  // deletes "Label" because names compare without case.
  EXPECT_FALSE(DeleteFormA(printer_, builtin));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormA(printer_, unknown));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_TRUE(DeleteFormA(printer_, label));
  EXPECT_EQ(HelperRun({"expect-form", "Label", "0"}), 1);
}

TEST_F(DataFormsTest, FormsAddedByAnotherProcessAreSeenHereInEightBitToo) {
  // The form is added through the helper, then enumerated here through the 8-bit API.
  ASSERT_EQ(HelperRun({"add-form", "Shared 2x1", "50800", "25400"}), 0);
  DWORD needed = 0;
  DWORD count = 0;
  // Only needed is wanted from this sizing call, so its result goes unchecked.
  EnumFormsA(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> storage(needed);
  ASSERT_TRUE(EnumFormsA(printer_, 1, storage.data(), needed, &needed, &count));
  const auto* forms = reinterpret_cast<const FORM_INFO_1A*>(storage.data());
  ASSERT_GE(count, 1u);
  // The form added last is listed last.
  EXPECT_STREQ(forms[count - 1].pName, "Shared 2x1");
  EXPECT_EQ(forms[count - 1].Flags, static_cast<DWORD>(FORM_USER));
  EXPECT_EQ(forms[count - 1].Size.cx, 50800);
  EXPECT_EQ(forms[count - 1].ImageableArea.bottom, 25400);
}

// Talks to the Standard TCP/IP Port monitor through its transfer handle and checks what its
// AddPort writes to the registry.
class TcpPortTest : public SpoolTest {
 protected:
  // Builds a raw TCP record whose port name is "M_" plus the address. Each copy stops one unit
  // short of its array, so the zero left by value-initialisation stays as the terminator. The host
  // and IP fields both get the address.
  static PORT_DATA_1 PortRecord(const std::u16string& address) {
    PORT_DATA_1 port{};
    const std::u16string name = u"M_" + address;
    name.copy(port.sztPortName, MAX_PORTNAME_LEN - 1);
    port.dwVersion = 1;
    port.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    port.cbSize = sizeof port;
    address.copy(port.sztHostAddress, MAX_NETWORKNAME_LEN - 1);
    address.copy(port.sztIPAddress, MAX_IPADDR_STR_LEN - 1);
    std::u16string(u"community").copy(port.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN - 1);
    port.dwPortNumber = 3456;
    port.dwSNMPDevIndex = 1;
    return port;
  }

  // A name that starts with a comma opens the monitor rather than a printer. The access given
  // decides whether AddPort may change anything.
  static HANDLE XcvOpen(ACCESS_MASK access) {
    std::u16string name = u",XcvMonitor Standard TCP/IP Port";
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE handle = nullptr;
    return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
  }

  static DWORD AddPort(HANDLE xcv, PORT_DATA_1 port, DWORD size = sizeof(PORT_DATA_1)) {
    // needed and status start at 99 so that a status the call never set cannot pass for
    // ERROR_SUCCESS. If XcvDataW itself fails, the last error comes back with its top bit set, so
    // it never equals a status the tests expect.
    DWORD needed = 99;
    DWORD status = 99;
    if (!XcvDataW(xcv, u"AddPort", reinterpret_cast<PBYTE>(&port), size, nullptr, 0, &needed, &status)) return GetLastError() | 0x80000000u;
    return status;
  }
};

TEST_F(TcpPortTest, AddPortRecordsTheHostNameWhereDiscoveryLooksForIt) {
  HANDLE xcv = XcvOpen(SERVER_ACCESS_ADMINISTER);
  ASSERT_NE(xcv, nullptr);
  EXPECT_EQ(AddPort(xcv, PortRecord(u"192.168.7.21")), static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(xcv);

  HKEY key = nullptr;
  // The port's key is named after its port name, "M_" plus the address.
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\M_192.168.7.21",
                    0, KEY_READ, &key),
      ERROR_SUCCESS);
  char host[64] = {};
  DWORD size = sizeof host;
  // HostName holds the host address from the record.
  EXPECT_EQ(RegQueryValueExA(key, "HostName", nullptr, nullptr, reinterpret_cast<BYTE*>(host), &size), ERROR_SUCCESS);
  EXPECT_STREQ(host, "192.168.7.21");
  DWORD number = 0;
  size = sizeof number;
  // PortNumber is kept as a DWORD: 3456, as PortRecord set it.
  EXPECT_EQ(RegQueryValueExA(key, "PortNumber", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 3456u);
  RegCloseKey(key);
}

TEST_F(TcpPortTest, AddPortAnswersThroughTheStatus) {
  HANDLE admin = XcvOpen(SERVER_ACCESS_ADMINISTER);
  HANDLE reader = XcvOpen(SERVER_ACCESS_ENUMERATE);
  ASSERT_NE(admin, nullptr);
  ASSERT_NE(reader, nullptr);
  PORT_DATA_1 wrongSize = PortRecord(u"10.0.0.2");
  // cbSize is overwritten, so it no longer matches the value PortRecord set.
  wrongSize.cbSize = 900;
  PORT_DATA_1 unterminated = PortRecord(u"10.0.0.3");
  // Every unit is '9', so the host address has no terminator inside its array.
  for (auto& unit : unterminated.sztHostAddress) unit = u'9';
  EXPECT_EQ(AddPort(admin, PortRecord(u"10.0.0.1")), static_cast<DWORD>(ERROR_SUCCESS));
  // The same port name a second time already exists.
  EXPECT_EQ(AddPort(admin, PortRecord(u"10.0.0.1")), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A handle with only SERVER_ACCESS_ENUMERATE may not add ports. The refusal comes back in the
  // status and not as a failed call, since AddPort returns the status unchanged.
  EXPECT_EQ(AddPort(reader, PortRecord(u"10.0.0.4")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(AddPort(admin, wrongSize), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(AddPort(admin, unterminated), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(AddPort(admin, PortRecord(u"10.0.0.5"), 963), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  std::u16string other = u",XcvMonitor Local Port";
  HANDLE unknown = nullptr;
  // Only the Standard TCP/IP Port monitor opens this way here; another monitor's name is refused
  // as a printer name.
  EXPECT_FALSE(OpenPrinterW(other.data(), &unknown, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(reader);
  ClosePrinter(admin);
}

}  // namespace
