// The installer's USB scan over printers plugged into the machine: which are listed, with
// which port and name, and what it logs about the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "usb_printer_fixture.h"
#include "usb_printers.h"

namespace {

using kelo::testing::FakeUsbPrinter;
using kelo::testing::kUsbPrintClass;
using kelo::testing::PrinterEntry;

// One listed USB entry as port and name, compared by value so a whole scan can be matched with
// EXPECT_EQ.
struct Listed {
  std::string port;
  std::string name;
  bool operator==(const Listed&) const = default;
};

// Lets gtest print a Listed when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& listed) { return out << listed.port << " " << listed.name; }

// A local printer of the level-2 list on `port`, with `attributes`.
struct LocalPrinter {
  std::string name;
  std::string port;
  DWORD attributes;
};

class UsbPrintersTest : public kelo::testing::UsbPrinterTest {
 protected:
  void SetUp() override {
    UsbPrinterTest::SetUp();
    ASSERT_TRUE(ModuleLogOpen(&log_, "instlog", FALSE));
  }

  void TearDown() override {
    ModuleLogClose(&log_);
    printers_.clear();
    UsbPrinterTest::TearDown();
  }

  // Plugs in a printer: present while its fake device lives.
  void PlugIn(const PrinterEntry& entry) {
    // Each fake device is reached at an endpoint taken from the serial, and Register ties the
    // entry to it. The device is present only while its FakeUsbPrinter stays in printers_, as
    // UnpluggedPrinterIsNotListed shows.
    const std::string endpoint = Endpoint(entry.serial);
    printers_.push_back(std::make_unique<FakeUsbPrinter>(endpoint, 0x21));
    Register(entry, endpoint);
  }

  std::vector<Listed> Scan(const std::vector<LocalPrinter>& local = {}) {
    // Level-2 records carry only name, port and attributes, pointing into `local`, which outlives
    // the scan; the const_cast is needed because the record's fields are non-const, and the scan
    // only reads them.
    std::vector<PRINTER_INFO_2A> infos(local.size());
    for (size_t index = 0; index < local.size(); ++index) {
      infos[index].pPrinterName = const_cast<char*>(local[index].name.c_str());
      infos[index].pPortName = const_cast<char*>(local[index].port.c_str());
      infos[index].Attributes = local[index].attributes;
    }
    // Room for more than the scan may fill, so that a fill beyond 16 shows.
    std::vector<UsbPrinterEntry> entries(USB_PRINTER_ENTRY_MAX + 4);
    // The scan writes one entry per listed device. The count is checked to lie within
    // 0..USB_PRINTER_ENTRY_MAX, and the loop clamps it, so an out-of-range count never reads past
    // the vector.
    const int count = FindUsbPrinters(&log_, infos.data(), static_cast<DWORD>(infos.size()), &kUsbPrintClass, entries.data());
    EXPECT_GE(count, 0);
    EXPECT_LE(count, USB_PRINTER_ENTRY_MAX);
    std::vector<Listed> listed;
    for (int index = 0; index < std::clamp(count, 0, USB_PRINTER_ENTRY_MAX); ++index) {
      // Each field must hold a terminator within its 128 bytes; the scan's copy cuts longer text
      // to 127 characters and the end.
      EXPECT_NE(std::find(std::begin(entries[index].portName), std::end(entries[index].portName), '\0'), std::end(entries[index].portName));
      EXPECT_NE(std::find(std::begin(entries[index].deviceName), std::end(entries[index].deviceName), '\0'),
                std::end(entries[index].deviceName));
      listed.push_back({entries[index].portName, entries[index].deviceName});
    }
    return listed;
  }

  // The log's lines without their "[mm:ss.mmm]" stamps.
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines;
    // A stamped line begins with '[' and an 11-character stamp, e.g. "[01:02.345]Find:x" becomes
    // "Find:x"; shorter or unstamped lines stay whole.
    for (const std::string& text : debug_.Texts()) lines.push_back(text.size() >= 11 && text[0] == '[' ? text.substr(11) : text);
    return lines;
  }

  bool HasLogged(const std::string& line) const {
    const auto lines = Logged();
    // Lines are compared whole, so expected texts must include their "\n".
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The registry path of the printer node of the only device whose serial is `serial`.
  static std::string PrinterNodeKey(const char* serial) {
    // Walks the present devices of the USB print interface class. The first whose instance ID ends
    // in a backslash and the serial gives its first child, the node the scan reads names and ports
    // from. The child's path under Enum is returned, or empty if nothing matches or there is no
    // child.
    HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    std::string key;
    // The loop stops once a key is found, so only the first matching device counts.
    for (DWORD index = 0; key.empty() && SetupDiEnumDeviceInfo(set, index, &info); ++index) {
      char id[256];
      DEVINST child = 0;
      if (CM_Get_Device_IDA(info.DevInst, id, sizeof id, 0) != CR_SUCCESS || !std::string(id).ends_with(std::string("\\") + serial))
        continue;
      if (CM_Get_Child(&child, info.DevInst, 0) == CR_SUCCESS && CM_Get_Device_IDA(child, id, sizeof id, 0) == CR_SUCCESS) {
        key = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + id;
      }
    }
    SetupDiDestroyDeviceInfoList(set);
    return key;
  }

  kelo::testing::DebugCapture debug_;
  ModuleLog log_{};
  std::vector<std::unique_ptr<FakeUsbPrinter>> printers_;
};

// The node name decides the listing. It must begin with an accepted name, case kept, so a
// lowercase maker or a hyphen in the model is refused and logged as a mismatch, while text after
// the name is allowed. With no friendly name, the device description is read.
TEST_F(UsbPrintersTest, PrinterWithAnAcceptedNameIsListedWithItsPort) {
  struct Case {
    PrinterEntry printer;
    bool listed;
    const char* name;  // the node's name the scan reads
  } cases[] = {
      {{1, "Veltrane RZ T300", "A1", 0x4B45, 0x0300, "Veltrane RZ T300"}, true, "Veltrane RZ T300"},
      {{2, "Veltrane RZ T300", "A2", 0x4B45, 0x0300, "VeltraneRZ T300 (label room)"}, true, "VeltraneRZ T300 (label room)"},
      // Without a friendly name the device description names it.
      {{3, "Veltrane RZ T300 by description", "A3", 0x4B45, 0x0300, nullptr}, true, "Veltrane RZ T300 by description"},
      {{4, "Veltrane RZ T300", "A4", 0x4B45, 0x0300, "veltrane RZ T300"}, false, "veltrane RZ T300"},
      {{5, "Veltrane RZ T300", "A5", 0x4B45, 0x0300, "Veltrane RZ-T300"}, false, "Veltrane RZ-T300"},
      {{6, "Brixton LP-40", "A6", 0x0F0E, 0x4001, nullptr}, false, "Brixton LP-40"},
  };
  for (const auto& c : cases) PlugIn(c.printer);

  std::vector<Listed> expected;
  for (const auto& c : cases) {
    char port[16];
    // The fake's port number fixes the expected port, e.g. 2 gives "USB002".
    std::snprintf(port, sizeof port, "USB%03u", static_cast<unsigned>(c.printer.port));
    if (c.listed) expected.push_back({port, c.name});
  }
  EXPECT_EQ(Scan(), expected);
  for (const auto& c : cases) {
    // Every node whose name was read logs "Find:" with it, listed or not; only the refused ones
    // also log the mismatch.
    EXPECT_TRUE(HasLogged(std::string("Find:") + c.name + "\n")) << c.name;
    EXPECT_EQ(HasLogged(std::string("Friendly Name Missmatch '") + c.name + "'\n"), !c.listed) << c.name;
  }
  // Port lines are checked only for USB001, the first case, which is listed.
  EXPECT_TRUE(HasLogged("Port:USB001\n"));
  EXPECT_TRUE(HasLogged("USB001 not Used Port\n"));
  // The first and last log lines enclose everything else the scan logs.
  EXPECT_EQ(Logged().front(), "Enter Find Printer\n");
  EXPECT_EQ(Logged().back(), "Leave Find Printer\n");
}

// The port is skipped only when a local printer on exactly that port has the work-offline bit
// 0x400 (PRINTER_ATTRIBUTE_WORK_OFFLINE). Ports are compared with strcmp, so "usb007" does not
// match USB007.
TEST_F(UsbPrintersTest, PortOfAnOfflineLocalPrinterIsSkippedAndOfAnOnlineOneListed) {
  PlugIn({7, "Veltrane RZ T300", "B7", 0x4B45, 0x0300, nullptr});
  const std::vector<Listed> listed = {{"USB007", "Veltrane RZ T300"}};
  struct Case {
    const char* what;
    std::vector<LocalPrinter> local;
    std::vector<Listed> expected;
  } cases[] = {
      {"offline on the port", {{"Label A", "USB007", 0x400 | 0x40}}, {}},
      {"online on the port", {{"Label A", "USB007", 0x40}}, listed},
      {"offline on another port", {{"Label B", "USB008", 0x400}}, listed},
      {"port names compared exactly", {{"Label C", "usb007", 0x400}}, listed},
      {"online and offline on the port", {{"Label A", "USB007", 0}, {"Label D", "USB007", 0x400}}, {}},
  };
  // In the last case the online printer comes first: the scan logs it, moves on to the offline one
  // on the same port and then skips the port.
  for (const auto& c : cases) EXPECT_EQ(Scan(c.local), c.expected) << c.what;
  // Attributes are logged as eight hex digits for each printer on the device's port, e.g. 0x400 |
  // 0x40 as 00000440. A printer on another port is never logged, as the last check shows.
  EXPECT_TRUE(HasLogged("Label A Attributes:00000440\n"));
  EXPECT_TRUE(HasLogged("Label D Attributes:00000400\n"));
  EXPECT_TRUE(HasLogged("USB007 Used Port\n"));
  EXPECT_FALSE(HasLogged("Label B Attributes:00000400\n"));
}

TEST_F(UsbPrintersTest, NoDeviceListsNothing) {
  // With nothing plugged in the device set still opens, so only the enter and leave lines are
  // logged.
  EXPECT_EQ(Scan(), std::vector<Listed>{});
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Enter Find Printer\n", "Leave Find Printer\n"}));
}

TEST_F(UsbPrintersTest, UnpluggedPrinterIsNotListed) {
  PlugIn({9, "Veltrane RZ T300", "C9", 0x4B45, 0x0300, nullptr});
  // Releasing the fake device unplugs it before the scan, which asks only for present devices.
  printers_.clear();
  EXPECT_EQ(Scan(), std::vector<Listed>{});
}

// Eighteen printers are plugged in, but the scan enumerates device indexes 0 to 15 only, so the
// last two are never reached and USB017's port line is never logged.
TEST_F(UsbPrintersTest, AtMostSixteenDevicesAreScanned) {
  std::vector<std::string> serials;
  for (DWORD port = 1; port <= 18; ++port) serials.push_back("D" + std::to_string(100 + port));
  std::vector<Listed> expected;
  for (DWORD port = 1; port <= 18; ++port) {
    PlugIn({port, "Veltrane RZ T300", serials[port - 1].c_str(), 0x4B45, 0x0300, nullptr});
    char name[16];
    std::snprintf(name, sizeof name, "USB%03u", static_cast<unsigned>(port));
    // Devices come in instance order, here the order of the serials.
    if (port <= 16) expected.push_back({name, "Veltrane RZ T300"});
  }
  EXPECT_EQ(Scan(), expected);
  EXPECT_FALSE(HasLogged("Port:USB017\n"));
}

// Four of five printers break at different steps. E1 has no printer node, E2 no PortName, and E3
// neither friendly name nor DeviceDesc. E4 has no Device Parameters key, so its hardware key
// cannot be opened. Only USB005 is listed, and none of the four reaches its "Port:" line.
TEST_F(UsbPrintersTest, DeviceWithABrokenPrinterNodeIsSkippedWithItsLine) {
  for (DWORD port = 1; port <= 5; ++port) {
    const std::string serial = "E" + std::to_string(port);
    PlugIn({port, "Veltrane RZ T300", serial.c_str(), 0x4B45, 0x0300, nullptr});
  }
  const std::string childless = PrinterNodeKey("E1");
  ASSERT_FALSE(childless.empty());
  // Device Parameters goes first because RegDeleteKeyA cannot delete a key that still has subkeys.
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, (childless + "\\Device Parameters").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, childless.c_str()), ERROR_SUCCESS);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (PrinterNodeKey("E2") + "\\Device Parameters").c_str(), 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "PortName"), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, PrinterNodeKey("E3").c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueA(key, "DeviceDesc"), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, (PrinterNodeKey("E4") + "\\Device Parameters").c_str()), ERROR_SUCCESS);

  EXPECT_EQ(Scan(), (std::vector<Listed>{{"USB005", "Veltrane RZ T300"}}));
  EXPECT_TRUE(HasLogged("Link Broken Device ret = 13\n"));  // CR_NO_SUCH_DEVNODE
  EXPECT_TRUE(HasLogged("Reg Can't Read:2 \n"));            // ERROR_FILE_NOT_FOUND, empty port
  EXPECT_TRUE(HasLogged("Friendly Name&Device Desc Read Error\n"));
  EXPECT_TRUE(HasLogged("Reg Can't Open\n"));
  for (const char* port : {"Port:USB001\n", "Port:USB002\n", "Port:USB003\n", "Port:USB004\n"}) EXPECT_FALSE(HasLogged(port)) << port;
}

// A 217-character friendly name fits the 256-byte read and is cut to 127 characters in the entry.
// A 317-character one does not fit, so the description is read in its place.
TEST_F(UsbPrintersTest, LongNameIsCutToTheEntry) {
  const std::string longName = "Veltrane RZ T300 " + std::string(200, 'x');
  PlugIn({4, "Veltrane RZ T300", "F4", 0x4B45, 0x0300, longName.c_str()});
  // A friendly name beyond the 256 bytes it is read into cannot be read: the description names it.
  const std::string tooLong = "Veltrane RZ T300 " + std::string(300, 'y');
  PlugIn({5, "Veltrane RZ T300 described", "F5", 0x4B45, 0x0300, tooLong.c_str()});
  // A port name beyond its 128 bytes cannot be read.
  PlugIn({6, "Veltrane RZ T300", "F6", 0x4B45, 0x0300, nullptr});
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (PrinterNodeKey("F6") + "\\Device Parameters").c_str(), 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  const std::string longPort = "USB" + std::string(125, '6');  // 128 characters and the end
  // 129 bytes are written, the 128 characters and their end, one more than the scan's PortName
  // read allows, so USB006 is skipped.
  ASSERT_EQ(RegSetValueExA(key, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(longPort.c_str()), 129), ERROR_SUCCESS);
  RegCloseKey(key);
  // substr(0, 127) matches the cut made when a name is copied into a 128-byte field.
  EXPECT_EQ(Scan(), (std::vector<Listed>{{"USB004", longName.substr(0, 127)}, {"USB005", "Veltrane RZ T300 described"}}));
  EXPECT_TRUE(HasLogged("Reg Can't Read:234 \n"));  // ERROR_MORE_DATA
}

TEST_F(UsbPrintersTest, ClassWithoutDeviceSetSaysSoOnStandardOutput) {
  std::vector<UsbPrinterEntry> entries(USB_PRINTER_ENTRY_MAX);
  ::testing::internal::CaptureStdout();
  // With a null interface class the device set does not open here. The scan then prints to
  // standard output, returns 0 and logs nothing, not even its enter line.
  const int count = FindUsbPrinters(&log_, nullptr, 0, nullptr, entries.data());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No HDEVINFO available for this GUID\n");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(HasLogged("Enter Find Printer\n"));
}

}  // namespace
