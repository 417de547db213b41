// `kelo sim --port N` plugs a virtual printer into the machine's USB device table: a host finds
// it by port number the way the language monitor does, opens its device path and drives it
// with the device command protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "kelosim/packet.h"
#include "kelosim/page_header.h"
#include "win32.h"

namespace {

// Limits each wait in Transfer. Once it passes, the I/O is cancelled and only the bytes moved so
// far are reported.
constexpr DWORD kTransferBoundMs = 10000;
// The interface class that DevicePathFor enumerates. Its text form appears inside kDeviceClassKey,
// so the two must change together.
const GUID kUsbPrintClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
// StoppedPrinterLeavesTheDeviceTable expects this whole key to be gone once the last simulated
// printer stops.
constexpr char16_t kDeviceClassKey[] = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// The device instance (with "#" for "\") of the maker's printer on port `port`, read from the
// device-class key; empty when there is none.
std::u16string InstanceOnPort(DWORD port) {
  HKEY classKey;
  // With no class key, no printer of this class is registered and the result is empty.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDeviceClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return {};
  std::u16string found;
  // Enumeration goes on until a match is found or RegEnumKeyExW fails, which happens past the last
  // subkey.
  for (DWORD index = 0; found.empty(); ++index) {
    char16_t name[256];
    // The length is in characters and is reset on every pass, because RegEnumKeyExW overwrites it
    // with the name's length.
    DWORD length = 256;
    if (RegEnumKeyExW(classKey, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub, parameters;
    if (RegOpenKeyExW(classKey, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    if (RegOpenKeyExW(sub, u"#\\Device Parameters", 0, KEY_READ, &parameters) == ERROR_SUCCESS) {
      char16_t text[256] = {};
      // Two bytes are held back so the zero-filled array ends in a NUL even if the stored string
      // lacks one.
      DWORD size = sizeof text - 2;
      DWORD number = 0;
      DWORD numberSize = sizeof number;
      // A subkey matches only if its description is read, starts with the maker's prefix, and its
      // port number is read and equals `port`. Another maker's printer on the same port is
      // therefore skipped, and the first test relies on this.
      if (RegQueryValueExW(parameters, u"Port Description", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
          std::u16string_view(text).starts_with(u"Veltrane") &&
          RegQueryValueExW(parameters, u"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &numberSize) == ERROR_SUCCESS &&
          number == port) {
        char16_t instance[256] = {};
        // This keeps the same two-byte NUL margin as the description read.
        size = sizeof instance - 2;
        if (RegQueryValueExW(sub, u"DeviceInstance", nullptr, nullptr, reinterpret_cast<BYTE*>(instance), &size) == ERROR_SUCCESS) {
          found = instance;
          // An instance "A\B\C" becomes "A#B#C", the form that follows "\\?\" in the interface
          // paths DevicePathFor compares against.
          std::replace(found.begin(), found.end(), u'\\', u'#');
        }
      }
      RegCloseKey(parameters);
    }
    RegCloseKey(sub);
  }
  RegCloseKey(classKey);
  return found;
}

// The present interface path that starts with "\\?\" + instance, ignoring case.
std::u16string DevicePathFor(const std::u16string& instance) {
  const std::u16string prefix = u"\\\\?\\" + instance;
  // Only interfaces of devices now present are listed, so a stopped printer yields no path.
  HDEVINFO set = SetupDiGetClassDevsW(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::u16string path;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  // The loop ends at the first match or when enumeration runs out.
  for (DWORD index = 0; path.empty() && SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, index, &data); ++index) {
    DWORD needed = 0;
    // This sizing call passes no buffer and only fills `needed`, so its failure is expected.
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
    std::vector<BYTE> buffer(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize must be the structure's own size, not the size of the larger buffer holding the
    // variable-length path.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr)) continue;
    std::u16string candidate = detail->DevicePath;
    // Only the prefix is compared, ignoring case, so the interface suffix after the instance does
    // not matter.
    if (candidate.size() >= prefix.size() && lstrcmpiW(candidate.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0) path = candidate;
  }
  SetupDiDestroyDeviceInfoList(set);
  return path;
}

// One overlapped transfer of exactly `length` bytes, bounded; the bytes moved.
DWORD Transfer(HANDLE device, bool write, void* buffer, DWORD length) {
  OVERLAPPED overlapped{};
  // A manual-reset event, unsignalled, which the overlapped I/O signals on completion.
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  BOOL started = write ? WriteFile(device, buffer, length, nullptr, &overlapped) : ReadFile(device, buffer, length, nullptr, &overlapped);
  DWORD moved = 0;
  // The I/O either finished at once or is pending; any other failure leaves the count at 0.
  if (started || GetLastError() == ERROR_IO_PENDING) {
    // After a timeout, CancelIo is called, and GetOverlappedResult with wait TRUE makes sure the
    // I/O has ended before `overlapped` and the buffer go out of scope.
    if (WaitForSingleObject(overlapped.hEvent, kTransferBoundMs) != WAIT_OBJECT_0) CancelIo(device);
    GetOverlappedResult(device, &overlapped, &moved, TRUE);
  }
  CloseHandle(overlapped.hEvent);
  return moved;
}

// Sends command `cmd` and reads the 128-byte answer; its status record.
kelo::sim::PrinterStatusRecord Exchange(HANDLE device, std::uint32_t cmd) {
  kelo::sim::PacketBytes request = kelo::sim::RequestEncode(cmd, {});
  // Every request is sent as one 128-byte packet.
  EXPECT_EQ(Transfer(device, true, request.data(), 128), 128u);
  kelo::sim::PacketBytes answer{};
  DWORD got = 0;
  // A read may return fewer bytes than asked. Reading stops at 128 bytes, or when a read moves
  // nothing because of a timeout or failure.
  while (got < 128) {
    DWORD step = Transfer(device, false, answer.data() + got, 128 - got);
    if (step == 0) break;
    got += step;
  }
  EXPECT_EQ(got, 128u);
  // The answer's head must echo the command that was sent.
  EXPECT_EQ(kelo::sim::PacketHeadDecode(answer.data()).cmd, cmd);
  // The status record begins after the 16-byte packet head.
  return kelo::sim::StatusRecordDecode(answer.data() + 16);
}

// The hardware ids (REG_MULTI_SZ, read as the device installer reads them) of the present
// printer nodes, by the port name of their hardware key.
std::map<std::u16string, std::u16string> PrinterHardwareIdsByPort() {
  const GUID printerClass = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
  std::map<std::u16string, std::u16string> ids;
  HDEVINFO set = SetupDiGetClassDevsW(&printerClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return ids;
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof info;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &info); ++index) {
    char16_t port[32] = {};
    // Two bytes are held back so the port name always ends in a NUL.
    DWORD size = sizeof port - 2;
    HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE rather than null.
    if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE)) continue;
    const LSTATUS read = RegQueryValueExW(key, u"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) continue;
    BYTE list[512] = {};
    DWORD type = 0, required = 0;
    // Nodes whose id list cannot be read, including lists over 512 bytes, are left out of the map.
    if (!SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_HARDWAREID, &type, list, sizeof list, &required)) continue;
    // `required` counts bytes, so halving it keeps every UTF-16 unit, both closing NULs included.
    // For example, "USBPRINT\OtherModelC0DE" has 23 units plus 2 NULs, making `required` 50 and
    // the value 25 units.
    ids[port] = type == REG_MULTI_SZ ? std::u16string(reinterpret_cast<const char16_t*>(list), required / 2) : u"(not REG_MULTI_SZ)";
  }
  SetupDiDestroyDeviceInfoList(set);
  return ids;
}

class UsbSim : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    // Stops every printer still listed; a test that stops one itself removes it from the list
    // first.
    for (pid_t pid : printers_) kelo::testing::KeloStop(pid);
    MachineTest::TearDown();
  }

  void StartPrinter(std::vector<std::string> args) {
    // Every printer runs with the same leading `sim` options, followed by the test's own
    // arguments.
    args.insert(args.begin(), {"sim", "--quiet", "--speed", "6000"});
    const pid_t pid = kelo::testing::KeloSpawn(KELO_PROGRAM, args);
    ASSERT_GT(pid, 0);
    printers_.push_back(pid);
  }

  // Waits, bounded, until the maker's printer on `port` is present; its device path.
  static std::u16string WaitForPort(DWORD port) {
    std::u16string path;
    // WaitForCondition's result is dropped; on timeout the path stays empty, and callers assert on
    // that.
    kelo::testing::WaitForCondition([&] {
      const std::u16string instance = InstanceOnPort(port);
      // The registry instance can appear before its interface is present, so both lookups are
      // retried together.
      if (!instance.empty()) path = DevicePathFor(instance);
      return !path.empty();
    });
    return path;
  }

  std::vector<pid_t> printers_;
};

TEST_F(UsbSim, PrinterOnItsPortIsFoundOpenedAndPrints) {
  // Each printer writes to its own folder, so the test can tell which one received the page.
  const std::string out1 = root() + "/out1", out2 = root() + "/out2", other = root() + "/other";
  StartPrinter({"--port", "1", "--out", out1});
  StartPrinter({"--port", "2", "--out", out2});
  // Another maker's printer on port 2 must never be taken for ours.
  StartPrinter({"--port", "2", "--serial", "OTHER2", "--port-description", "Brixton LP-40", "--out", other});

  const std::u16string path = WaitForPort(2);
  ASSERT_FALSE(path.empty());
  // The port-2 printer started first names no serial, so its serial defaults to "SIM002", and the
  // test expects that in lower case in the path.
  EXPECT_NE(path.find(u"sim002"), std::u16string::npos) << "port 2 opens the device whose Port Number is 2";
  // Waiting for port 1 as well ensures its printer is up before the test checks that it printed
  // nothing.
  ASSERT_FALSE(WaitForPort(1).empty());

  // The handle must be opened overlapped, because Transfer waits on OVERLAPPED events.
  HANDLE device = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(Exchange(device, 7).printStatus, 4u);  // StartDocument accepted by an idle printer

  kelo::sim::PacketBytes header = kelo::sim::PageHeaderEncode(kelo::sim::PageHeaderMake(4, 4));
  std::vector<std::uint8_t> data(128);
  for (size_t i = 0; i < 48; ++i) data[i] = static_cast<std::uint8_t>(i * 5);
  // The header and the page data each go out as one 128-byte transfer.
  ASSERT_EQ(Transfer(device, true, header.data(), 128), 128u);
  ASSERT_EQ(Transfer(device, true, data.data(), 128), 128u);
  Exchange(device, 8);  // EndDocument
  CloseHandle(device);

  const std::string printed = out2 + "/page-0001.bin";
  // The wait's result is ignored; a missing file shows up as a mismatch in the comparison below.
  kelo::testing::WaitForCondition([&] { return std::filesystem::exists(printed); });
  // The printed file must be the 128 header bytes followed by the 128 data bytes, 256 in all.
  std::string expected(reinterpret_cast<const char*>(header.data()), 128);
  expected.append(reinterpret_cast<const char*>(data.data()), data.size());
  EXPECT_EQ(kelo::testing::ReadHostFile(printed), expected);
  EXPECT_FALSE(std::filesystem::exists(out1 + "/page-0001.bin"));
  EXPECT_FALSE(std::filesystem::exists(other + "/page-0001.bin"));
}

TEST_F(UsbSim, PrinterNodeCarriesTheModelHardwareIdOrTheOneGiven) {
  StartPrinter({"--port", "4", "--out", root() + "/out4"});
  // This printer overrides the model hardware id that the port-4 printer keeps.
  StartPrinter({"--port", "5", "--serial", "OTHER5", "--hardware-id", "USBPRINT\\OtherModelC0DE", "--out", root() + "/out5"});
  ASSERT_FALSE(WaitForPort(4).empty());
  ASSERT_FALSE(WaitForPort(5).empty());
  // Each list ends with an empty string: two NULs.
  const std::map<std::u16string, std::u16string> expected = {
      {u"USB004", std::u16string(u"USBPRINT\\VeltraneRZ_T3007C41\0\0", 30)},
      {u"USB005", std::u16string(u"USBPRINT\\OtherModelC0DE\0\0", 25)},
  };
  // The whole map must match exactly, so any other present printer node with a port name would
  // also fail the test.
  EXPECT_EQ(PrinterHardwareIdsByPort(), expected);
}

TEST_F(UsbSim, StoppedPrinterLeavesTheDeviceTable) {
  StartPrinter({"--port", "3", "--out", root() + "/out"});
  ASSERT_FALSE(WaitForPort(3).empty());
  // Removing the printer from the list keeps TearDown from stopping it a second time.
  const pid_t printer = printers_.back();
  printers_.pop_back();
  EXPECT_EQ(kelo::testing::KeloStop(printer), 0);
  EXPECT_TRUE(InstanceOnPort(3).empty());
  HKEY key;
  // The class key itself must be gone, not just emptied, once its only printer leaves.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDeviceClassKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
