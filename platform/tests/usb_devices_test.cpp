// The device table as the system reads it: the device-class registry entries, the
// device-setup enumeration with its detail size protocol, presence, and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "usb_printer_fixture.h"

namespace {

using kelo::testing::FakeUsbPrinter;
using kelo::testing::kUsbPrintClass;
using kelo::testing::PrinterEntry;

// Registry path, under HKEY_LOCAL_MACHINE, of the key whose subkeys ReadClassKey walks; each
// registered interface shows up there as one subkey named after its device instance.
constexpr char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// Fields, as the tests read them back: port number, description, serial, vendor id, product id and
// friendly name; the listing test reports this entry with port 1 and this friendly name.
constexpr PrinterEntry kFirst{1, "Veltrane RZ T300", "VRZ0001", 0x1A2B, 0x00C3, "Veltrane RZ T300"};
// The serial is given in lower case, yet the expected subkey, instance and listing all show
// VRZ0002, so registration upper-cases it; the null last field leaves the entry without a friendly
// name.
constexpr PrinterEntry kSecond{2, "Veltrane RZ T300", "vrz0002", 0x1A2B, 0x00C3, nullptr};
// Same port number as kSecond, yet both still get their own subkey in the first test.
constexpr PrinterEntry kOtherMaker{2, "Brixton LP-40", "BX9", 0x0F0E, 0x4001, nullptr};

// One interface as the monitor's lookup collects it from the device-class key.
struct ClassEntry {
  // Subkey name as enumerated: the instance path with each backslash turned into '#', led by
  // "##?#" and followed by "#" and the class GUID.
  std::string subkey;
  // "Port Description", read from the subkey's "#\\Device Parameters" key.
  std::string description;
  // "Port Number", read as a REG_DWORD; it stays 0 if the query fails.
  DWORD port;
  // "DeviceInstance", read from the interface subkey itself, e.g.
  // "USB\\VID_1A2B&PID_00C3\\VRZ0001".
  std::string instance;
  // Defaulted equality lets EXPECT_EQ compare whole vectors of entries, field by field and in
  // order.
  bool operator==(const ClassEntry&) const = default;
};

// Reads one REG_SZ value; a failed query or a wrong type is a non-fatal failure tagged with the
// value name, and the caller still gets the buffer's contents.
std::string ReadString(HKEY key, const char* name) {
  // Zero-filled so a failed query returns an empty string rather than stack bytes.
  char buffer[512] = {};
  // In/out: the capacity goes in, the byte count comes out; the returned string stops at the first
  // NUL.
  DWORD size = sizeof buffer;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS) << name;
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
  return buffer;
}

// Every subkey of the device-class key with the values the lookup reads, in enumeration order.
std::vector<ClassEntry> ReadClassKey() {
  std::vector<ClassEntry> entries;
  HKEY classKey;
  // A class key that cannot be opened yields an empty vector rather than a failure, so nothing
  // registered reads as zero entries.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return entries;
  char name[256];
  // RegEnumKeyExA overwrites length with the name's length, so the loop resets it after every
  // step; otherwise a longer later name would not fit and the walk would end early.
  DWORD length = sizeof name;
  for (DWORD index = 0; RegEnumKeyExA(classKey, index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++index, length = sizeof name) {
    HKEY interfaceKey, parameters;
    EXPECT_EQ(RegOpenKeyExA(classKey, name, 0, KEY_READ, &interfaceKey), ERROR_SUCCESS);
    // The port values live in a "#\\Device Parameters" subkey below the interface, not on the
    // interface key.
    EXPECT_EQ(RegOpenKeyExA(interfaceKey, "#\\Device Parameters", 0, KEY_READ, &parameters), ERROR_SUCCESS);
    // port starts at 0 and is filled by the query below; the two strings come from two different
    // keys.
    ClassEntry entry{name, ReadString(parameters, "Port Description"), 0, ReadString(interfaceKey, "DeviceInstance")};
    // size carries the DWORD's 4 bytes in; the type check after the query catches a value stored
    // under another type.
    DWORD type = 0, size = sizeof entry.port;
    EXPECT_EQ(RegQueryValueExA(parameters, "Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&entry.port), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // Both child keys are closed before the next subkey is opened, so handles do not pile up
    // across iterations.
    RegCloseKey(parameters);
    RegCloseKey(interfaceKey);
    entries.push_back(entry);
  }
  RegCloseKey(classKey);
  return entries;
}

// Every key under a key, as full paths.
void CollectKeys(HKEY key, const std::string& path, std::set<std::string>& keys) {
  char name[256];
  DWORD length = sizeof name;
  for (DWORD index = 0; RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++index, length = sizeof name) {
    const std::string subPath = path + "\\" + name;
    keys.insert(subPath);
    HKEY subkey;
    // ASSERT in a void helper returns only from this call, so a key that cannot be opened leaves
    // the set partial while the test goes on.
    ASSERT_EQ(RegOpenKeyExA(key, name, 0, KEY_READ, &subkey), ERROR_SUCCESS);
    CollectKeys(subkey, subPath, keys);
    RegCloseKey(subkey);
  }
}

// Snapshot of every key path under HKEY_LOCAL_MACHINE; tests compare snapshots to show what
// registration adds or removes. Values take no part in the comparison.
std::set<std::string> MachineKeys() {
  std::set<std::string> keys;
  CollectKeys(HKEY_LOCAL_MACHINE, "HKLM", keys);
  return keys;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  // A prefix longer than the text can never match, and this guard keeps the loop inside text.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

// Register, Endpoint and InterfacePaths, used throughout, come from the base fixture.
class UsbDevicesTest : public kelo::testing::UsbPrinterTest {};

// No printer is plugged in here, so this checks registry content alone, apart from presence.
TEST_F(UsbDevicesTest, DeviceClassKeyHoldsWhatTheLookupReads) {
  Register(kFirst, Endpoint("first"));
  Register(kSecond, Endpoint("second"));
  Register(kOtherMaker, Endpoint("other"));

  // Subkeys enumerate in the order of their upper-case names.
  const std::vector<ClassEntry> expected = {
      {"##?#USB#VID_0F0E&PID_4001#BX9#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "Brixton LP-40", 2, "USB\\VID_0F0E&PID_4001\\BX9"},
      {"##?#USB#VID_1A2B&PID_00C3#VRZ0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "Veltrane RZ T300", 1,
       "USB\\VID_1A2B&PID_00C3\\VRZ0001"},
      {"##?#USB#VID_1A2B&PID_00C3#VRZ0002#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "Veltrane RZ T300", 2,
       "USB\\VID_1A2B&PID_00C3\\VRZ0002"},
  };
  // Order is compared too: VID_0F0E sorts before VID_1A2B, then VRZ0001 before VRZ0002; the port 2
  // shared by two entries is kept on both.
  EXPECT_EQ(ReadClassKey(), expected);
}

TEST_F(UsbDevicesTest, InstancePathWithHashesIsAPrefixOfTheDevicePathInAnotherCase) {
  // The printer object at the endpoint makes the device present, so InterfacePaths has one path to
  // return.
  FakeUsbPrinter printer(Endpoint("first"), 0x11);
  Register(kFirst, Endpoint("first"));
  const auto entries = ReadClassKey();
  ASSERT_EQ(entries.size(), 1u);
  // Traced: "\\?\" plus "USB\VID_1A2B&PID_00C3\VRZ0001" becomes
  // "##?#USB#VID_1A2B&PID_00C3#VRZ0001" after the replace, and the next step restores the first
  // four characters to "\\?\".
  std::string prefix = "\\\\?\\" + entries[0].instance;
  std::replace(prefix.begin(), prefix.end(), '\\', '#');
  // Needed because the replace also turned the leading "\\?\" into "##?#".
  prefix.replace(0, 4, "\\\\?\\");

  const auto paths = InterfacePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], "\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
  // The device path is lower case and the instance upper case, so a plain compare fails while the
  // case-blind one below succeeds; the path is longer by its "#{...}" class suffix.
  EXPECT_NE(paths[0].compare(0, prefix.size(), prefix), 0) << "the cases differ";
  EXPECT_GT(paths[0].size(), prefix.size());
  EXPECT_TRUE(StartsWithIgnoringCase(paths[0], prefix));
}

TEST_F(UsbDevicesTest, DetailRecordIsSizedFirstAndChecked) {
  FakeUsbPrinter printer(Endpoint("first"), 0x11);
  Register(kFirst, Endpoint("first"));
  const std::string path = "\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

  // DIGCF_PRESENT limits the set to interfaces whose endpoint is live; the wide and narrow calls
  // below share this one set.
  HDEVINFO set = SetupDiGetClassDevsW(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  // One byte short of the structure size is refused with ERROR_INVALID_USER_BUFFER; cbSize must
  // equal sizeof exactly.
  data.cbSize = sizeof data - 1;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, 0, &data));
  // Present, so the interface is flagged active; the presence test below shows an absent one
  // reports Flags 0.
  EXPECT_EQ(data.Flags, static_cast<DWORD>(SPINT_ACTIVE));
  EXPECT_TRUE(data.InterfaceClassGuid == kUsbPrintClass);

  // cbSize counts the fixed part: 4 bytes and one character, padded to 8 on x64.
  const DWORD neededA = static_cast<DWORD>(4 + path.size() + 1);
  const DWORD neededW = static_cast<DWORD>(4 + 2 * (path.size() + 1));
  // 64 DWORDs give 256 DWORD-aligned bytes, room for the 150-byte wide record.
  std::vector<DWORD> storage(64);
  // Both views share the buffer and cbSize sits first in both, so writing it through detailA also
  // sets it for the wide calls.
  auto* detailA = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
  auto* detailW = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
  // Each case gives cbSize, the buffer size and the error expected: cbSize is accepted at 8 but
  // refused at 4 or at the full size, a nonzero size with no record is refused, and a size below
  // the fixed part is refused even with a good cbSize.
  struct Case {
    const char* what;
    bool wide;
    bool withRecord;
    DWORD cbSize;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"size query", false, false, 0, 0, ERROR_INSUFFICIENT_BUFFER},
      {"size query, wide", true, false, 0, 0, ERROR_INSUFFICIENT_BUFFER},
      {"a size without a record", false, false, 0, neededA, ERROR_INVALID_USER_BUFFER},
      {"cbSize of the whole buffer", false, true, neededA, neededA, ERROR_INVALID_USER_BUFFER},
      {"cbSize of the bare DWORD", true, true, 4, neededW, ERROR_INVALID_USER_BUFFER},
      {"a buffer one byte short", false, true, 8, neededA - 1, ERROR_INSUFFICIENT_BUFFER},
      {"a buffer one byte short, wide", true, true, 8, neededW - 1, ERROR_INSUFFICIENT_BUFFER},
      {"a buffer below the fixed part", false, true, 8, 4, ERROR_INVALID_USER_BUFFER},
  };
  for (const auto& c : cases) {
    detailA->cbSize = c.cbSize;
    // Reset each round so a required size left by an earlier case cannot satisfy the check.
    DWORD required = 0;
    const BOOL done = c.wide ? SetupDiGetDeviceInterfaceDetailW(set, &data, c.withRecord ? detailW : nullptr, c.size, &required, nullptr)
                             : SetupDiGetDeviceInterfaceDetailA(set, &data, c.withRecord ? detailA : nullptr, c.size, &required, nullptr);
    EXPECT_FALSE(done) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    // Only the too-small cases report a required size; the bad-buffer cases are not checked for
    // it.
    if (c.error == ERROR_INSUFFICIENT_BUFFER) {
      EXPECT_EQ(required, c.wide ? neededW : neededA) << c.what;
    }
  }

  // With cbSize 8 and exactly neededA bytes the call succeeds; the required-size pointer may be
  // null, and the devinfo record is filled with the device's node.
  detailA->cbSize = 8;
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detailA, neededA, nullptr, &info));
  EXPECT_EQ(std::string(detailA->DevicePath), path);
  EXPECT_NE(info.DevInst, 0u);
  detailW->cbSize = 8;
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detailW, neededW, nullptr, nullptr));
  // The path is ASCII, so widening each char gives the expected wide string.
  EXPECT_EQ(std::u16string(detailW->DevicePath), std::u16string(path.begin(), path.end()));

  // Index 1 is past the only interface, which ends the enumeration with ERROR_NO_MORE_ITEMS.
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, 1, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // A destroyed set's handle is dead: a second destroy fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(UsbDevicesTest, RecordsOfOneSetAreRefusedByAnother) {
  FakeUsbPrinter printer(Endpoint("first"), 0x11);
  Register(kFirst, Endpoint("first"));
  HDEVINFO first = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  HDEVINFO second = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(first, nullptr, &kUsbPrintClass, 0, &data));
  DWORD required = 0;
  // Two sets built from the same query share no records: an interface record from the first is
  // refused by the second with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(second, &data, nullptr, 0, &required, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetupDiDestroyDeviceInfoList(first);
  SetupDiDestroyDeviceInfoList(second);
}

TEST_F(UsbDevicesTest, OnlyDevicesWhoseEndpointExistsArePresent) {
  Register(kFirst, Endpoint("first"));
  Register(kSecond, Endpoint("second"));
  const std::string first = "\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
  const std::string second = "\\\\?\\usb#vid_1a2b&pid_00c3#vrz0002#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
  // Both are registered but no endpoint exists yet, so neither is present.
  EXPECT_TRUE(InterfacePaths().empty());
  {
    FakeUsbPrinter printer(Endpoint("second"), 0x22);
    // Only the second endpoint is live, so only its path is listed.
    EXPECT_EQ(InterfacePaths(), std::vector<std::string>{second});

    // Without DIGCF_PRESENT every registered interface is listed; only the present one is active.
    HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // Index 0 is VRZ0001, registered but absent, hence Flags 0; index 1 is VRZ0002, which is
    // active.
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, 0, &data));
    EXPECT_EQ(data.Flags, 0u);
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, 1, &data));
    EXPECT_EQ(data.Flags, static_cast<DWORD>(SPINT_ACTIVE));
    SetupDiDestroyDeviceInfoList(set);
    // Flags without DIGCF_PRESENT list both paths in serial order, where the default call above
    // listed one.
    EXPECT_EQ(InterfacePaths(DIGCF_DEVICEINTERFACE), (std::vector<std::string>{first, second}));
  }
  // The printer object was destroyed at the end of the block, taking the endpoint with it.
  EXPECT_TRUE(InterfacePaths().empty()) << "the printer went away";

  // A plain file at the endpoint is no device.
  std::ofstream(Endpoint("first")) << "not a printer";
  EXPECT_TRUE(InterfacePaths().empty());
}

TEST_F(UsbDevicesTest, OtherClassesAndEnumeratorsSelectTheirNodes) {
  FakeUsbPrinter first(Endpoint("first"), 0x11);
  FakeUsbPrinter other(Endpoint("other"), 0x33);
  Register(kFirst, Endpoint("first"));
  Register(kOtherMaker, Endpoint("other"));
  // A GUID no device registers, so its set must be empty rather than an error.
  const GUID unknownInterface = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

  // Two printers are plugged in, each with a USB node and a USBPRINT child, 4 nodes in all; the
  // lower-case instance id shows the enumerator match ignores case, and the USBPRINT case drops
  // DIGCF_PRESENT yet still counts the 2 registered.
  struct Case {
    const char* what;
    const GUID* guid;
    const char* enumerator;
    DWORD flags;
    size_t devices;
  } cases[] = {
      {"another interface class", &unknownInterface, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE, 0},
      {"one device instance", &kUsbPrintClass, "usb\\vid_0f0e&pid_4001\\bx9", DIGCF_PRESENT | DIGCF_DEVICEINTERFACE, 1},
      {"every node", nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES, 4},
      {"nodes of the USB bus", nullptr, "USB", DIGCF_PRESENT | DIGCF_ALLCLASSES, 2},
      {"printer nodes", nullptr, "USBPRINT", DIGCF_ALLCLASSES, 2},
  };
  for (const auto& c : cases) {
    HDEVINFO set = SetupDiGetClassDevsA(c.guid, c.enumerator, nullptr, c.flags);
    ASSERT_NE(set, INVALID_HANDLE_VALUE) << c.what;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    size_t count = 0;
    while (SetupDiEnumDeviceInfo(set, static_cast<DWORD>(count), &info)) ++count;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS)) << c.what;
    EXPECT_EQ(count, c.devices) << c.what;
    SetupDiDestroyDeviceInfoList(set);
  }
  // A null class GUID without DIGCF_ALLCLASSES names no class and is refused.
  EXPECT_EQ(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UsbDevicesTest, RegisteringASerialAgainReplacesTheDevice) {
  Register(kFirst, Endpoint("first"));
  // Taken after the first registration, so the final comparison sees only the effect of
  // registering again.
  const std::set<std::string> before = MachineKeys();
  PrinterEntry moved = kFirst;
  moved.port = 7;
  // Same serial in another case, with a new port and endpoint; the serial match ignores case.
  moved.serial = "vrz0001";
  Register(moved, Endpoint("moved"));

  const auto entries = ReadClassKey();
  // Still one entry, now on port 7: the second registration replaced the first instead of adding a
  // device.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].port, 7u);
  // The printer node is named after its port, so the old one must be gone.
  const std::set<std::string> after = MachineKeys();
  std::vector<std::string> printerNodes;
  for (const auto& key : after) {
    // Picks each printer node's Device Parameters key out of the snapshot of key paths.
    if (key.find("\\Enum\\USBPRINT\\") != std::string::npos && key.ends_with("\\Device Parameters")) printerNodes.push_back(key);
  }
  ASSERT_EQ(printerNodes.size(), 1u);
  // Port 7 is formatted as USB007, three digits, like USB001 and USB012 elsewhere.
  EXPECT_TRUE(printerNodes[0].find("&USB007\\") != std::string::npos) << printerNodes[0];
  // Equal key counts show the old node's keys went away as the new node's came.
  EXPECT_EQ(before.size(), after.size());
}

TEST_F(UsbDevicesTest, UnregisteringRemovesEveryRegistryTrace) {
  // This key and value are made before the snapshot, so the final comparison requires that
  // removing printers leave it in place.
  HKEY print;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &print,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(print, "Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one), ERROR_SUCCESS);
  RegCloseKey(print);
  const std::set<std::string> before = MachineKeys();

  Register(kFirst, Endpoint("first"));
  Register(kSecond, Endpoint("second"));
  const std::set<std::string> withBoth = MachineKeys();
  // Removal takes the serial alone.
  ASSERT_TRUE(KeloPlatformUnregisterUsbPrinter("VRZ0001"));
  const std::set<std::string> withSecond = MachineKeys();
  // No remaining key path carries the removed serial.
  for (const auto& key : withSecond) EXPECT_EQ(key.find("VRZ0001"), std::string::npos) << key;
  EXPECT_EQ(ReadClassKey().size(), 1u);
  EXPECT_LT(withSecond.size(), withBoth.size());

  // A mixed-case serial still matches the stored VRZ0002.
  ASSERT_TRUE(KeloPlatformUnregisterUsbPrinter("Vrz0002"));
  // With both gone the key set is back to the snapshot: keys made by registration are removed and
  // the Print key made earlier is kept. Values are not compared.
  EXPECT_EQ(MachineKeys(), before);
  // Removing a serial that is no longer registered fails and sets ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(KeloPlatformUnregisterUsbPrinter("VRZ0002"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UsbDevicesTest, RegistrationOutOfRangeChangesNothing) {
  const std::string endpoint = Endpoint("first");
  // "USBPRINT\\" is 9 characters, so this id is 9 + 192 = 201 long, the length the last case
  // refuses.
  const std::string longId = "USBPRINT\\" + std::string(192, 'A');
  const std::set<std::string> before = MachineKeys();
  struct Case {
    const char* what;
    // Field order: port number, port description, device description, friendly name, serial,
    // vendor id, product id, host endpoint and hardware id.
    KeloUsbPrinter printer;
  } cases[] = {
      {"port 0", {0, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), nullptr}},
      {"port 1000", {1000, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), nullptr}},
      {"no port description", {1, nullptr, "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), nullptr}},
      {"empty device description", {1, "Veltrane RZ T300", "", nullptr, "S1", 1, 2, endpoint.c_str(), nullptr}},
      {"ill-formed UTF-8", {1, "Veltrane \xC3", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), nullptr}},
      {"empty serial", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "", 1, 2, endpoint.c_str(), nullptr}},
      {"serial with a backslash", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S\\1", 1, 2, endpoint.c_str(), nullptr}},
      {"serial with a hash", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S#1", 1, 2, endpoint.c_str(), nullptr}},
      {"relative endpoint", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, "printer.sock", nullptr}},
      {"no endpoint", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, nullptr, nullptr}},
      {"hardware id with a blank", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), "USBPRINT\\A B"}},
      {"hardware id with a comma", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), "USBPRINT\\A,B"}},
      {"hardware id of 201", {1, "Veltrane RZ T300", "Veltrane RZ T300", nullptr, "S1", 1, 2, endpoint.c_str(), longId.c_str()}},
  };
  for (const auto& c : cases) {
    // Cleared first so an error left by the previous case cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(KeloPlatformRegisterUsbPrinter(&c.printer)) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
  }
  // A null record is refused too; its error code is not checked.
  EXPECT_FALSE(KeloPlatformRegisterUsbPrinter(nullptr));
  // None of the refused calls may leave a key behind.
  EXPECT_EQ(MachineKeys(), before);
}

TEST_F(UsbDevicesTest, ListingShowsRegistrationsAndPresence) {
  FakeUsbPrinter printer(Endpoint("second"), 0x22);
  Register(kFirst, Endpoint("first"));
  Register(kSecond, Endpoint("second"));
  const std::string thirdEndpoint = Endpoint("third");
  // Registered directly rather than through Register so that it carries a hardware id, which the
  // Register entries leave null.
  const KeloUsbPrinter third{3,      "Veltrane RZ T300",    "Veltrane RZ T300", nullptr, "VRZ0003", 0x1A2B,
                             0x00C3, thirdEndpoint.c_str(), "USBPRINT\\Model3"};
  ASSERT_TRUE(KeloPlatformRegisterUsbPrinter(&third)) << GetLastError();
  struct Seen {
    std::string serial;
    DWORD port;
    std::string friendlyName;
    std::string endpoint;
    BOOL present;
    std::string hardwareId;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // A captureless lambda converts to a plain function pointer; the vector travels through the
  // context pointer.
  const DWORD count = KeloPlatformListUsbPrinters(
      [](const KeloUsbPrinter* p, BOOL present, void* context) {
        // A null friendly name or hardware id becomes "(none)", since building std::string from a
        // null pointer is undefined.
        static_cast<std::vector<Seen>*>(context)->push_back({p->serial, p->portNumber, p->friendlyName ? p->friendlyName : "(none)",
                                                             p->hostEndpoint, present, p->hardwareId ? p->hardwareId : "(none)"});
      },
      &seen);
  // The returned count equals the number of callbacks, 3.
  EXPECT_EQ(count, 3u);
  // Entries come in serial order with serials upper-cased; only VRZ0002 has a live endpoint, so
  // only it is present.
  EXPECT_EQ(seen, (std::vector<Seen>{{"VRZ0001", 1, "Veltrane RZ T300", Endpoint("first"), FALSE, "(none)"},
                                     {"VRZ0002", 2, "(none)", Endpoint("second"), TRUE, "(none)"},
                                     {"VRZ0003", 3, "(none)", Endpoint("third"), FALSE, "USBPRINT\\Model3"}}));
}

}  // namespace
