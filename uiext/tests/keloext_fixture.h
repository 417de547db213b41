// A machine with keloext as the driver package installs it: keloui as the driver's interface
// library, and in the system folder the extension, a maintenance client (the tests' stand-in,
// whose answers a test sets) and the resource modules.
#pragma once

#include <filesystem>
#include <string>

#include "module_install.h"
#include "sheet_fixture.h"
#include "test_maintenance.h"

namespace kelo::testing {

inline constexpr char kExtensionPath[] = "C:\\Windows\\System32\\keloext.dll";

// Which maintenance client the system folder holds.
enum class Maintenance { kWhole, kWithoutEject, kNone };

class KeloextTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    KeloPlatformSetSystemLangID(0x0409);
  }

  void TearDown() override {
    SheetTest::TearDown();
    KeloPlatformSetSystemLangID(0);
  }

  std::string SystemFolder() const { return HostPath("C:\\Windows\\System32"); }

  // The extension, the maintenance client and, unless told otherwise, every resource module.
  void SystemFilesInstall(Maintenance maintenance = Maintenance::kWhole, bool resourceModules = true) const {
    namespace fs = std::filesystem;
    const std::string system = SystemFolder();
    fs::create_directories(system);
    fs::copy_file(KELOEXT_LIBRARY, system + "/keloext.so", fs::copy_options::overwrite_existing);
    if (maintenance != Maintenance::kNone) {
      const char* library = maintenance == Maintenance::kWhole ? TEST_MAINTENANCE_LIBRARY : TEST_MAINTENANCE_WITHOUT_EJECT_LIBRARY;
      fs::copy_file(library, system + "/keloremon.so", fs::copy_options::overwrite_existing);
    }
    if (!resourceModules) return;
    for (const char* module : {"zunareseng", "zunaresgr", "zunaresfr", "zunaressp", "zunaresjp", "zunaresch", "zunareskor", "zunares"}) {
      ResourceModuleInstall(system, module, module);
    }
  }

  // The shipped model's printer with keloui and the extension, keloui loaded.
  void Install(bool resourceModules = true) {
    SystemFilesInstall(Maintenance::kWhole, resourceModules);
    ASSERT_NO_FATAL_FAILURE(DriverInstallWith(ShippedDataFile(), nullptr));
    ASSERT_NO_FATAL_FAILURE(PrinterAdd());
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(SheetFunctionsFind());
  }

  // The stand-in maintenance client's answer to every later call.
  static void MaintenanceAnswer(BOOL result, const StatusReply& reply) {
    auto set = reinterpret_cast<TestMaintenanceAnswerSetProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("keloremon.dll"), "TestMaintenanceAnswerSet")));
    ASSERT_NE(set, nullptr);
    const TestMaintenanceAnswer answer = {result, reply};
    set(&answer);
  }

  static HANDLE MaintenanceLastPrinter() {
    auto last = reinterpret_cast<TestMaintenanceLastPrinterProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("keloremon.dll"), "TestMaintenanceLastPrinter")));
    return last != nullptr ? last() : nullptr;
  }

  // The maintenance calls made, in order, and the extension's log lines.
  std::vector<std::string> MaintenanceCalls() const { return CapturedAfter("keloremon: "); }
  std::vector<std::string> ExtensionLog() const { return CapturedAfter("--Fendra:"); }
};

}  // namespace kelo::testing
