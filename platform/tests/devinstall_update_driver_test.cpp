// Installing a printer driver package on the present devices of a hardware id
// (UpdateDriverForPlugAndPlayDevices) and removing it from the driver store
// (SetupUninstallOEMInf): what is staged, copied and registered, the queues made on the
// devices' ports, a file in use replaced at the next start, and the refusals.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_install.h"
#include "test_driver_package.h"
#include "usb_printer_fixture.h"

namespace {

using kelo::testing::FakeUsbPrinter;
using kelo::testing::PrinterEntry;
using kelo::testing::ReadHostFile;
using kelo::testing::TestPackage;
using kelo::testing::TestPackageWrite;

// The same hardware id as TestPackage's default, so the written INF's model line matches the
// registered devices.
constexpr char kHardwareId[] = "USBPRINT\\VeltraneRZ_T3007C41";
// kFirst and kSecond share the hardware id and differ in their first two values, while kOtherModel
// has none and so never matches the package.
constexpr PrinterEntry kFirst{1, "Veltrane RZ T300", "VRZ0001", 0x4B45, 0x0300, nullptr, kHardwareId};
constexpr PrinterEntry kSecond{2, "Veltrane RZ T300", "VRZ0002", 0x4B45, 0x0300, nullptr, kHardwareId};
constexpr PrinterEntry kOtherModel{3, "Brixton LP-40", "BX9", 0x0F0E, 0x4001, nullptr, nullptr};

// Where the INF's DIRID 66000 files land; kSystemFolder below is where the 66002 files go.
constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr char kSystemFolder[] = "C:\\Windows\\System32";

// Copies each UTF-16 unit into a char, which is exact only for ASCII text; a null pointer gives an
// empty string.
std::string Narrow(const WCHAR* text) { return text ? std::string(text, text + std::char_traits<char16_t>::length(text)) : ""; }

struct Queue {
  std::string name, port, driver;
  bool operator==(const Queue&) const = default;
};

class UpdateDriver : public kelo::testing::UsbPrinterTest {
 protected:
  BOOL Install(const std::string& inf, DWORD flags = INSTALLFLAG_FORCE) {
    // Reset before each call so a test can tell that the call set the value.
    reboot_ = -1;
    return UpdateDriverForPlugAndPlayDevicesA(nullptr, kHardwareId, inf.c_str(), flags, &reboot_);
  }

  static std::vector<Queue> Queues() {
    DWORD needed = 0, count = 0;
    // The first call only asks for the buffer size. With no printers, needed stays zero and an
    // empty list comes back either way.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return {};
    std::vector<Queue> queues;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      queues.push_back({Narrow(info[i].pPrinterName), Narrow(info[i].pPortName), Narrow(info[i].pDriverName)});
    return queues;
  }

  static std::vector<std::string> Monitors() {
    DWORD needed = 0, count = 0;
    EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &count)) return {};
    std::vector<std::string> names;
    const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) names.push_back(Narrow(info[i].pName) + "," + Narrow(info[i].pDLLName));
    return names;
  }

  // Each driver as "name|monitor|dependent files".
  static std::vector<std::string> Drivers() {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count)) return {};
    std::vector<std::string> drivers;
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      std::string line = Narrow(info[i].pName) + "|" + Narrow(info[i].pMonitorName) + "|";
      // pDependentFiles is a list of nul-ended strings closed by an empty one; the pointer steps
      // past each string and its nul.
      for (const WCHAR* file = info[i].pDependentFiles; file && *file; file += std::char_traits<char16_t>::length(file) + 1) {
        line += Narrow(file) + ";";
      }
      drivers.push_back(line);
    }
    return drivers;
  }

  // The published names of the staged INF files.
  std::vector<std::string> Staged() {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload gives an empty list when the INF folder does not exist yet, instead
    // of throwing. Sorting gives a stable order to compare.
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\Windows\\INF"), error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool Exists(const std::string& windowsPath) { return std::filesystem::exists(HostPath(windowsPath)); }

  BOOL reboot_ = -1;
};

TEST_F(UpdateDriver, WithoutAPresentDeviceOfTheIdNothingIsInstalled) {
  const std::string inf = TestPackageWrite(TestPackage{}, "C:\\pkg");
  // A device of the id that is not plugged in (no endpoint) and a present one of another id.
  Register(kFirst, Endpoint("absent"));
  FakeUsbPrinter other(Endpoint("other"), 0x11);
  Register(kOtherModel, Endpoint("other"));

  // The only device of the id is absent and the present device has another id, so the call fails
  // with ERROR_NO_SUCH_DEVINST and nothing may be staged, copied or registered.
  EXPECT_FALSE(Install(inf));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_TRUE(Staged().empty());
  EXPECT_TRUE(Queues().empty());
  EXPECT_TRUE(Drivers().empty());
  EXPECT_TRUE(Monitors().empty());
  EXPECT_FALSE(Exists(std::string(kDriverFolder) + "\\testprn.so"));
}

TEST_F(UpdateDriver, ADeviceGetsThePackageStagedItsFilesDriverMonitorAndQueue) {
  const std::string inf = TestPackageWrite(TestPackage{}, "C:\\pkg");
  FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register(kFirst, Endpoint("p1"));

  ASSERT_TRUE(Install(inf)) << std::hex << GetLastError();
  EXPECT_EQ(reboot_, FALSE);
  // The first staged package is published as oem0.inf and is a byte-for-byte copy of the source
  // INF.
  EXPECT_EQ(Staged(), std::vector<std::string>{"oem0.inf"});
  EXPECT_EQ(ReadHostFile(HostPath("C:\\Windows\\INF\\oem0.inf")), ReadHostFile(HostPath("C:\\pkg\\test.inf")));
  for (const char* file : {"testprn.so", "testui.so", "test.dat", "test.icc"}) {
    EXPECT_TRUE(Exists(std::string(kDriverFolder) + "\\" + file)) << file;
  }
  for (const char* file : {"testmon.so", "testext.so"}) EXPECT_TRUE(Exists(std::string(kSystemFolder) + "\\" + file)) << file;
  EXPECT_EQ(ReadHostFile(HostPath(std::string(kDriverFolder) + "\\testprn.so")), "render driver");
  // From LanguageMonitor="%MonitorName%,testmon.dll": the name resolved through [Strings], then
  // the DLL name as the INF gives it.
  EXPECT_EQ(Monitors(), std::vector<std::string>{"RZT300 Mon,testmon.dll"});
  // The driver, config and data files are not listed as dependent files, so only test.icc remains,
  // given with its full driver-folder path.
  EXPECT_EQ(Drivers(), std::vector<std::string>{"RZ-T300|RZT300 Mon|" + std::string(kDriverFolder) + "\\test.icc;"});
  // The queue takes the model name and the device's port USB001.
  EXPECT_EQ(Queues(), (std::vector<Queue>{{"RZ-T300", "USB001", "RZ-T300"}}));
}

TEST_F(UpdateDriver, EachDeviceGetsAQueueAndAgainNothingIsDoubled) {
  const std::string inf = TestPackageWrite(TestPackage{}, "C:\\pkg");
  FakeUsbPrinter first(Endpoint("p1"), 0x11), second(Endpoint("p2"), 0x22);
  Register(kFirst, Endpoint("p1"));
  Register(kSecond, Endpoint("p2"));

  ASSERT_TRUE(Install(inf)) << std::hex << GetLastError();
  // The second device's queue gets " (Copy 1)" added to its name and the next port. The second
  // install below must leave queues, store, drivers and monitors as they are.
  const std::vector<Queue> expected = {{"RZ-T300", "USB001", "RZ-T300"}, {"RZ-T300 (Copy 1)", "USB002", "RZ-T300"}};
  EXPECT_EQ(Queues(), expected);
  ASSERT_TRUE(Install(inf)) << std::hex << GetLastError();
  EXPECT_EQ(reboot_, FALSE);
  EXPECT_EQ(Queues(), expected);
  EXPECT_EQ(Staged(), std::vector<std::string>{"oem0.inf"});
  EXPECT_EQ(Drivers().size(), 1u);
  EXPECT_EQ(Monitors().size(), 1u);
}

TEST_F(UpdateDriver, WithoutForceOnlyANewerPackageReplacesTheDevicesDriver) {
  FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register(kFirst, Endpoint("p1"));
  ASSERT_TRUE(Install(TestPackageWrite(TestPackage{}, "C:\\pkg"), 0)) << std::hex << GetLastError();

  // With flags 0, the same version is refused with ERROR_NO_MORE_ITEMS, and so is 6.4.3790.1,
  // which is below the installed 6.4.3790.2. Neither is staged.
  EXPECT_FALSE(Install(TestPackageWrite(TestPackage{}, "C:\\pkg"), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  TestPackage older;
  older.driverVer = "04/17/2018,6.4.3790.1";
  older.renderBytes = "older render driver";
  EXPECT_FALSE(Install(TestPackageWrite(older, "C:\\older"), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(Staged(), std::vector<std::string>{"oem0.inf"});

  TestPackage newer;
  newer.driverVer = "05/02/2018,6.4.3790.3";
  newer.renderBytes = "newer render driver";
  // 05/02/2018 and 6.4.3790.3 are newer, so this package is staged as oem1.inf beside oem0.inf and
  // its render driver replaces the copied file.
  ASSERT_TRUE(Install(TestPackageWrite(newer, "C:\\newer"), 0)) << std::hex << GetLastError();
  EXPECT_EQ(Staged(), (std::vector<std::string>{"oem0.inf", "oem1.inf"}));
  EXPECT_EQ(ReadHostFile(HostPath(std::string(kDriverFolder) + "\\testprn.so")), "newer render driver");
  EXPECT_EQ(Queues().size(), 1u);
}

TEST_F(UpdateDriver, AFileInUseIsReplacedAtTheNextStart) {
  FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register(kFirst, Endpoint("p1"));
  ASSERT_TRUE(Install(TestPackageWrite(TestPackage{}, "C:\\pkg"))) << std::hex << GetLastError();

  // The render driver as a running process has it loaded: mapped.
  const std::string installed = HostPath(std::string(kDriverFolder) + "\\testprn.so");
  const int fd = open(installed.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The mapping outlives close(fd); the install runs while it exists, and munmap follows before
  // any assertion so the mapping is released even when one fails.
  void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  TestPackage newer;
  newer.renderBytes = "render driver 2";
  const BOOL installedAgain = Install(TestPackageWrite(newer, "C:\\newer"));
  munmap(mapped, 4096);
  ASSERT_TRUE(installedAgain) << std::hex << GetLastError();
  EXPECT_EQ(reboot_, TRUE);
  // A file in use keeps its old bytes; the new ones wait in "testprn.so.new" and the reboot flag
  // is TRUE.
  EXPECT_EQ(ReadHostFile(installed), "render driver");  // until the restart
  EXPECT_EQ(ReadHostFile(installed + ".new"), "render driver 2");

  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::u16string pending(4096, u'\0');
  // The size is in bytes, two per char16_t; after the query it is cut to the returned length.
  DWORD size = static_cast<DWORD>(pending.size() * 2), type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(pending.data()), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  pending.resize(size / 2);
  std::string text;
  // Lowercases ASCII capitals and turns each nul into '|', so the source and target entries read
  // "source|!target|" for find.
  for (char16_t c : pending) text += c ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '|';
  const std::string target = "\\??\\c:\\windows\\system32\\spool\\drivers\\x64\\3\\testprn.so";
  EXPECT_NE(text.find(target + ".new|!" + target + "|"), std::string::npos) << text;
}

TEST_F(UpdateDriver, UninstallRefusesAPackageInUseUnlessForcedAndNamesItExactly) {
  FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register(kFirst, Endpoint("p1"));
  ASSERT_TRUE(Install(TestPackageWrite(TestPackage{}, "C:\\pkg"))) << std::hex << GetLastError();
  ASSERT_EQ(Staged(), std::vector<std::string>{"oem0.inf"});

  // Without SUOI_FORCEDELETE, a package a present device uses is refused with
  // ERROR_INF_IN_USE_BY_DEVICES.
  EXPECT_FALSE(SetupUninstallOEMInfA("oem0.inf", 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INF_IN_USE_BY_DEVICES));
  // Even when forced, a name not of the form oem<digits>.inf, a full path or an empty name is
  // refused as a bad parameter. oem7.inf below has the right form but is not staged, so it is not
  // found.
  for (const char* name : {"test.inf", "oem.inf", "oemx.inf", "C:\\Windows\\INF\\oem0.inf", ""}) {
    EXPECT_FALSE(SetupUninstallOEMInfA(name, SUOI_FORCEDELETE, nullptr)) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
  }
  EXPECT_FALSE(SetupUninstallOEMInfA("oem7.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Staged(), std::vector<std::string>{"oem0.inf"});

  // The name matches without regard to case; afterwards the store folder must be missing or empty.
  EXPECT_TRUE(SetupUninstallOEMInfA("OEM0.INF", SUOI_FORCEDELETE, nullptr)) << std::hex << GetLastError();
  EXPECT_TRUE(Staged().empty());
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\DriverStore\\FileRepository") &&
               !std::filesystem::is_empty(HostPath("C:\\Windows\\System32\\DriverStore\\FileRepository")));
  EXPECT_FALSE(SetupUninstallOEMInfA("oem0.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UpdateDriver, APackageWithoutDevicesOrQueuesIsRemovedWithoutForce) {
  FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register(kFirst, Endpoint("p1"));
  ASSERT_TRUE(Install(TestPackageWrite(TestPackage{}, "C:\\pkg"))) << std::hex << GetLastError();
  // Deleting every queue and then unregistering the device leaves nothing that uses the package,
  // so the unforced removal below succeeds.
  for (const Queue& queue : Queues()) {
    // Widens the ASCII queue name char by char for the UTF-16 call.
    std::u16string name(queue.name.begin(), queue.name.end());
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &handle, &access));
    EXPECT_TRUE(DeletePrinter(handle));
    ClosePrinter(handle);
  }
  ASSERT_TRUE(KeloPlatformUnregisterUsbPrinter(kFirst.serial));
  EXPECT_TRUE(SetupUninstallOEMInfW(u"oem0.inf", 0, nullptr)) << std::hex << GetLastError();
  EXPECT_TRUE(Staged().empty());
}

TEST_F(UpdateDriver, ADamagedStoreRecordNeverNamesAFolderOutsideTheStore) {
  // A record of the stand-in's store whose folder is the Windows folder itself.
  std::filesystem::create_directories(HostPath("C:\\Windows\\INF"));
  std::ofstream(HostPath("C:\\Windows\\INF\\oem5.inf")) << "[Version]\n";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KeloPlatform\\DriverPackages\\oem5.inf", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string folder = u"C:\\Windows", original = u"x.inf";
  // The byte counts include the terminating nul: (10 + 1) * 2 = 22 bytes for "C:\Windows".
  RegSetValueExW(key, u"StoreFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), (folder.size() + 1) * 2);
  RegSetValueExW(key, u"OriginalName", 0, REG_SZ, reinterpret_cast<const BYTE*>(original.c_str()), (original.size() + 1) * 2);
  RegCloseKey(key);

  // The record names a folder outside the store, so the removal fails with ERROR_FILE_NOT_FOUND
  // and the INF it names must still be there.
  EXPECT_FALSE(SetupUninstallOEMInfA("oem5.inf", SUOI_FORCEDELETE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(Exists("C:\\Windows\\INF\\oem5.inf"));
}

TEST_F(UpdateDriver, TheCallsAreFoundInTheLibrariesTheSystemLoads) {
  // As the device-binding tool and the removal tools find them.
  HMODULE newdev = LoadLibraryA("newdev.dll");
  ASSERT_NE(newdev, nullptr);
  // GetProcAddress must return the very function the test links against, not another copy.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesA")),
            reinterpret_cast<void*>(&UpdateDriverForPlugAndPlayDevicesA));
  FreeLibrary(newdev);
  HMODULE setupapi = LoadLibraryA("setupapi.dll");
  ASSERT_NE(setupapi, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(setupapi, "SetupUninstallOEMInfA")), reinterpret_cast<void*>(&SetupUninstallOEMInfA));
  FreeLibrary(setupapi);
}

TEST_F(UpdateDriver, BadArgumentsAreRefused) {
  BOOL reboot = FALSE;
  // Each call has one bad argument: a null hardware id, flags of 0x10, and an INF that was never
  // written, each with its own error.
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, nullptr, "C:\\pkg\\test.inf", 0, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, kHardwareId, "C:\\pkg\\test.inf", 0x10, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, kHardwareId, "C:\\pkg\\none.inf", INSTALLFLAG_FORCE, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
