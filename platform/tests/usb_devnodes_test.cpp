// The printer nodes under the USB devices, as the installer's USB scan walks them: the
// first child, its friendly name or description, and "PortName" in its hardware key.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "usb_printer_fixture.h"

namespace {

using kelo::testing::FakeUsbPrinter;
using kelo::testing::kUsbPrintClass;
using kelo::testing::PrinterEntry;

// Port 1 is expected as "USB001", and the friendly name is what the scan reports in place of the
// description.
constexpr PrinterEntry kNamed{1, "Veltrane RZ T300", "VRZ0001", 0x1A2B, 0x00C3, "Veltrane RZ T300 (label room)"};
// No friendly name, so the scan falls back to the device description; port 12 shows as "USB012".
constexpr PrinterEntry kUnnamed{12, "Veltrane RZ T300", "VRZ0012", 0x1A2B, 0x00C3, nullptr};
// Port 3 shows as "USB003"; its vendor id sorts it ahead of the others.
constexpr PrinterEntry kOtherMaker{3, "Brixton LP-40", "BX9", 0x0F0E, 0x4001, nullptr};

// One scan result, the reported name and the PortName value; defaulted equality lets vectors
// compare directly.
struct Found {
  std::string name;
  std::string port;
  bool operator==(const Found&) const = default;
};

// The scan: present devices of the interface class, each device's first child, its name,
// and the port from its hardware key.
std::vector<Found> ScanUsbPrinters() {
  std::vector<Found> found;
  // Interface-class set limited to present devices, one entry per USB node.
  HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  EXPECT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof info;
  // At most 16 devices; the loop also stops at the first index that fails to enumerate.
  for (DWORD index = 0; index < 16 && SetupDiEnumDeviceInfo(set, index, &info); ++index) {
    DEVINST child = 0;
    // Each present USB node is expected to have a printer node below it.
    EXPECT_EQ(CM_Get_Child(&child, info.DevInst, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    char name[256];
    ULONG length = sizeof name;
    // Friendly name first; when it is missing, the device description.
    if (CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_FRIENDLYNAME, nullptr, name, &length, 0) != CR_SUCCESS) {
      // Reset because the failed call may have changed length, which the retry reads as its
      // capacity.
      length = sizeof name;
      EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, name, &length, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    }
    HKEY key;
    // CM_REGISTRY_HARDWARE opens the node's Device Parameters key, the one holding PortName;
    // RegDisposition_OpenExisting never creates it.
    EXPECT_EQ(CM_Open_DevNode_Key(child, KEY_QUERY_VALUE | KEY_SET_VALUE, 0, RegDisposition_OpenExisting, &key, CM_REGISTRY_HARDWARE),
              static_cast<CONFIGRET>(CR_SUCCESS));
    // Zero-filled so a failed query still yields a terminated empty string.
    char port[128] = {};
    DWORD size = sizeof port;
    EXPECT_EQ(RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    found.push_back({name, port});
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

class UsbDevnodesTest : public kelo::testing::UsbPrinterTest {
 protected:
  // The USB node of the only present device.
  DEVINST OnlyDevice() {
    // The same query the scan uses.
    HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    // A copy of info, so next has its cbSize set as well.
    SP_DEVINFO_DATA next = info;
    EXPECT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));
    // Index 1 must fail, which shows exactly one device is present.
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 1, &next));
    // The DEVINST is returned after its set is destroyed, and the tests go on using it, so node
    // handles outlive the list.
    SetupDiDestroyDeviceInfoList(set);
    return info.DevInst;
  }
};

TEST_F(UsbDevnodesTest, ScanFindsEachPrinterWithItsNameAndPort) {
  FakeUsbPrinter named(Endpoint("named"), 0x11);
  FakeUsbPrinter unnamed(Endpoint("unnamed"), 0x12);
  FakeUsbPrinter other(Endpoint("other"), 0x33);
  Register(kNamed, Endpoint("named"));
  Register(kUnnamed, Endpoint("unnamed"));
  Register(kOtherMaker, Endpoint("other"));
  // Registered but with nothing at its endpoint, so the scan never sees it.
  Register({4, "Veltrane RZ T300", "GONE", 0x1A2B, 0x00C3, nullptr}, Endpoint("gone"));

  // Order follows the device ids: VID_0F0E first, then VRZ0001 before VRZ0012.
  const std::vector<Found> expected = {
      {"Brixton LP-40", "USB003"},
      {"Veltrane RZ T300 (label room)", "USB001"},
      {"Veltrane RZ T300", "USB012"},
  };
  EXPECT_EQ(ScanUsbPrinters(), expected);
}

TEST_F(UsbDevnodesTest, PropertyBufferProtocol) {
  FakeUsbPrinter printer(Endpoint("unnamed"), 0x12);
  Register(kUnnamed, Endpoint("unnamed"));
  DEVINST child = 0;
  ASSERT_EQ(CM_Get_Child(&child, OnlyDevice(), 0), static_cast<CONFIGRET>(CR_SUCCESS));
  const std::string description = "Veltrane RZ T300";

  char narrow[64];
  ULONG length = sizeof narrow;
  // This entry has no friendly name, so the lookup reports CR_NO_SUCH_VALUE.
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_FRIENDLYNAME, nullptr, narrow, &length, 0),
            static_cast<CONFIGRET>(CR_NO_SUCH_VALUE));

  // The 16-character description needs 17 bytes; with 4 the call reports CR_BUFFER_SMALL and sets
  // length to 17.
  length = 4;
  // Filled with '#' to show that a too-small call writes nothing into the buffer.
  std::memset(narrow, '#', sizeof narrow);
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, narrow, &length, 0),
            static_cast<CONFIGRET>(CR_BUFFER_SMALL));
  EXPECT_EQ(length, description.size() + 1);
  EXPECT_EQ(narrow[0], '#');
  // A null buffer with length 0 is the size query and reports the same 17.
  length = 0;
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, nullptr, &length, 0),
            static_cast<CONFIGRET>(CR_BUFFER_SMALL));
  EXPECT_EQ(length, description.size() + 1);

  ULONG type = 0;
  // length is still 17 from the size query, exactly enough for the copy.
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, &type, narrow, &length, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  EXPECT_EQ(type, static_cast<ULONG>(REG_SZ));
  EXPECT_EQ(std::string(narrow), description);

  WCHAR wide[64];
  // The wide call counts bytes: 2 * 17 = 34.
  length = sizeof wide;
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyW(child, CM_DRP_DEVICEDESC, nullptr, wide, &length, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  EXPECT_EQ(length, 2 * (description.size() + 1));
  EXPECT_EQ(std::u16string(wide), std::u16string(description.begin(), description.end()));

  // Property 0, a null length pointer and flag 1 each fail with their own code.
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, 0, nullptr, narrow, &length, 0), static_cast<CONFIGRET>(CR_INVALID_PROPERTY));
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, narrow, nullptr, 0),
            static_cast<CONFIGRET>(CR_INVALID_POINTER));
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, narrow, &length, 1),
            static_cast<CONFIGRET>(CR_INVALID_FLAG));
}

TEST_F(UsbDevnodesTest, TreeAroundTheNodes) {
  // Held in an optional so the test can unplug the printer midway with reset.
  std::optional<FakeUsbPrinter> printer;
  printer.emplace(Endpoint("named"), 0x11);
  Register(kNamed, Endpoint("named"));
  const DEVINST device = OnlyDevice();
  // none starts nonzero to show that a failing call zeroes it.
  DEVINST child = 0, parent = 0, none = 1234;

  ASSERT_EQ(CM_Get_Child(&child, device, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  char id[256];
  ASSERT_EQ(CM_Get_Device_IDA(child, id, sizeof id, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  EXPECT_EQ(std::string(id).rfind("USBPRINT\\", 0), 0u) << id;
  EXPECT_TRUE(std::string(id).ends_with("&USB001")) << id;
  ASSERT_EQ(CM_Get_Device_IDA(device, id, sizeof id, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  // The USB node's id is 29 characters: USB\VID_1A2B&PID_00C3\VRZ0001.
  EXPECT_EQ(std::string(id), "USB\\VID_1A2B&PID_00C3\\VRZ0001");
  EXPECT_EQ(CM_Get_Device_IDA(device, id, 29, 0), static_cast<CONFIGRET>(CR_BUFFER_SMALL)) << "29 characters leave no room for the NUL";
  EXPECT_EQ(CM_Get_Parent(&parent, child, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  // The child's parent is the same DEVINST that OnlyDevice returned.
  EXPECT_EQ(parent, device);

  EXPECT_EQ(CM_Get_Child(&none, child, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE)) << "a printer node has no children";
  EXPECT_EQ(none, 0u);
  // Zero and a large unused value are both refused as invalid nodes.
  EXPECT_EQ(CM_Get_Child(&none, 0, 0), static_cast<CONFIGRET>(CR_INVALID_DEVNODE));
  EXPECT_EQ(CM_Get_Child(&none, 0x7FFFFFFF, 0), static_cast<CONFIGRET>(CR_INVALID_DEVNODE));
  EXPECT_EQ(CM_Get_Child(nullptr, device, 0), static_cast<CONFIGRET>(CR_INVALID_POINTER));

  HKEY key;
  // The USB node has no hardware key; only printer nodes keep one.
  EXPECT_EQ(CM_Open_DevNode_Key(device, KEY_READ, 0, RegDisposition_OpenExisting, &key, CM_REGISTRY_HARDWARE),
            static_cast<CONFIGRET>(CR_NO_SUCH_REGISTRY_KEY))
      << "the USB node keeps no device parameters";
  // Nor has the printer node a software key.
  EXPECT_EQ(CM_Open_DevNode_Key(child, KEY_READ, 0, RegDisposition_OpenExisting, &key, CM_REGISTRY_SOFTWARE),
            static_cast<CONFIGRET>(CR_NO_SUCH_REGISTRY_KEY));

  // Unplugged, the device has no child; unregistered, its nodes have no registry entries.
  printer.reset();
  // With the endpoint gone, the child lookup fails although the node is still registered.
  EXPECT_EQ(CM_Get_Child(&none, device, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
  ASSERT_TRUE(KeloPlatformUnregisterUsbPrinter("VRZ0001"));
  ULONG length = sizeof id;
  // After unregistering, the saved child handle no longer resolves, neither for properties nor for
  // keys.
  EXPECT_EQ(CM_Get_DevNode_Registry_PropertyA(child, CM_DRP_DEVICEDESC, nullptr, id, &length, 0),
            static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
  EXPECT_EQ(CM_Open_DevNode_Key(child, KEY_READ, 0, RegDisposition_OpenAlways, &key, CM_REGISTRY_HARDWARE),
            static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
  HKEY enumKey;
  // The whole Enum key is gone once its last node is removed.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum", 0, KEY_READ, &enumKey), ERROR_FILE_NOT_FOUND)
      << "opening with OpenAlways must not bring a removed node back";
}

TEST_F(UsbDevnodesTest, PrinterNodeWithoutItsRegistryEntryIsNoChild) {
  FakeUsbPrinter printer(Endpoint("named"), 0x11);
  Register(kNamed, Endpoint("named"));
  const DEVINST device = OnlyDevice();
  DEVINST child = 0;
  ASSERT_EQ(CM_Get_Child(&child, device, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  char id[256];
  ASSERT_EQ(CM_Get_Device_IDA(child, id, sizeof id, 0), static_cast<CONFIGRET>(CR_SUCCESS));
  // Registry path of the printer node, built from its device id.
  const std::string node = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + id;
  // Device Parameters goes first because RegDeleteKeyA cannot remove a key that still has subkeys.
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, (node + "\\Device Parameters").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, node.c_str()), ERROR_SUCCESS);

  // The endpoint is still live, yet without its registry entry the printer node is not reported as
  // a child, and the out value is zeroed.
  EXPECT_EQ(CM_Get_Child(&child, device, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
  EXPECT_EQ(child, 0u);
}

TEST_F(UsbDevnodesTest, SetupCallsReachTheSameEntries) {
  FakeUsbPrinter printer(Endpoint("unnamed"), 0x12);
  Register(kUnnamed, Endpoint("unnamed"));

  // The printer nodes are the printer setup class's devices, and their hardware key holds the port.
  const GUID printerClass = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
  // Without DIGCF_DEVICEINTERFACE the GUID is taken as a setup class, so the set holds printer
  // nodes rather than interfaces.
  HDEVINFO set = SetupDiGetClassDevsW(&printerClass, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof info;
  // The only registered printer is the first entry.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));
  EXPECT_TRUE(info.ClassGuid == printerClass);
  // DIREG_DEV opens the same hardware key that the scan reads through CM_Open_DevNode_Key.
  HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  ASSERT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE)) << GetLastError();
  // 16 wide characters hold "USB012" with room to spare.
  WCHAR port[16] = {};
  DWORD size = sizeof port;
  EXPECT_EQ(RegQueryValueExW(key, u"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(port), u"USB012");
  RegCloseKey(key);

  DWORD required = 0;
  // A missing property fails here with ERROR_INVALID_DATA, where the CM call reported
  // CR_NO_SUCH_VALUE.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_FRIENDLYNAME, nullptr, nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, nullptr, nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // sizeof a literal counts its NUL: 16 + 1 = 17 bytes.
  EXPECT_EQ(required, sizeof "Veltrane RZ T300");
  SetupDiDestroyDeviceInfoList(set);

  // The USB node is named by its hardware id, a list of strings.
  set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));
  BYTE ids[128];
  DWORD type = 0;
  // The list holds one 21-character id without the serial; its NUL plus the list's closing NUL
  // make required 23 bytes.
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, &type, ids, sizeof ids, &required));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  const char expected[] = "USB\\VID_1A2B&PID_00C3\0";  // with the literal's own NUL, the list's end
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ids), required), std::string(expected, sizeof expected));
  // The USB node has no driver key either, so the call returns INVALID_HANDLE_VALUE with
  // ERROR_KEY_DOES_NOT_EXIST.
  EXPECT_EQ(SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ), static_cast<HKEY>(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_KEY_DOES_NOT_EXIST));
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
