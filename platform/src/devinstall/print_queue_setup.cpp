/*
 * Works the print spooler through three calls. PrintDriverRegister adds a model's language monitor
 * and then its version-3 driver for the "Windows x64" environment, built from a PrinterInstall.
 * PrintQueueEnsure adds a queue for a driver and port pair unless a local queue already joins
 * them, picking a free name. PrintQueueOfDriverExists asks whether any local queue uses a driver.
 * QueuesList reads the local queues once per call.
 */
#include "devinstall/print_queue_setup.h"

#include <vector>

#include "text/utf.h"
#include "win32/errors.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

struct Queue {
  std::u16string name;
  std::u16string port;
  std::u16string driver;
};

std::vector<Queue> QueuesList() {
  std::vector<Queue> queues;
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer;
  // The first call, with an empty buffer, fails with ERROR_INSUFFICIENT_BUFFER and gives the size
  // needed. The loop retries in case the list grew in between. Any other error returns an empty
  // list.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return queues;
    buffer.resize(needed);
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // Null strings from the spooler become empty ones.
    queues.push_back({info[i].pPrinterName ? info[i].pPrinterName : u"", info[i].pPortName ? info[i].pPortName : u"",
                      info[i].pDriverName ? info[i].pDriverName : u""});
  }
  return queues;
}

bool NameTaken(const std::vector<Queue>& queues, const std::u16string& name) {
  for (const auto& queue : queues) {
    if (Utf16EqualsIgnoringCase(queue.name, name)) return true;
  }
  return false;
}

}  // namespace

DWORD PrintDriverRegister(const std::string& modelName, const PrinterInstall& install) {
  // The spooler structures take non-const pointers, so the texts live in local strings that stay
  // alive until each call returns.
  std::u16string environment = u"Windows x64";
  if (!install.monitorName.empty()) {
    std::u16string name = Utf16FromUtf8(install.monitorName), library = Utf16FromUtf8(install.monitorLibrary);
    MONITOR_INFO_2W monitor = {name.data(), environment.data(), library.data()};
    // A monitor already installed counts as success; any other monitor failure returns before a
    // driver is added.
    if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)) && GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
      return GetLastError();
    }
  }
  std::u16string name = Utf16FromUtf8(modelName), driverFile = Utf16FromUtf8(install.driverFile),
                 configFile = Utf16FromUtf8(install.configFile), dataFile = Utf16FromUtf8(install.dataFile),
                 helpFile = Utf16FromUtf8(install.helpFile), monitor = Utf16FromUtf8(install.monitorName),
                 datatype = Utf16FromUtf8(install.defaultDataType);
  // Two files "a.dll" and "b.dll" give "a.dll\0b.dll\0\0".
  std::u16string dependents;  // each name ended by a NUL, then the list's own
  for (const auto& file : install.dependentFiles) dependents += Utf16FromUtf8(file) + u'\0';
  dependents += u'\0';
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = environment.data();
  driver.pDriverPath = driverFile.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();
  // Optional values that are empty are passed as null rather than as empty strings.
  driver.pHelpFile = helpFile.empty() ? nullptr : helpFile.data();
  driver.pDependentFiles = install.dependentFiles.empty() ? nullptr : dependents.data();
  driver.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  driver.pDefaultDataType = datatype.empty() ? nullptr : datatype.data();
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)) ? ERROR_SUCCESS : GetLastError();
}

std::u16string PrintQueueEnsure(const std::u16string& driverName, const std::u16string& portName, DWORD* error) {
  *error = ERROR_SUCCESS;
  const std::vector<Queue> queues = QueuesList();
  for (const auto& queue : queues) {
    // An empty name with *error still ERROR_SUCCESS means the pair is already there.
    if (Utf16EqualsIgnoringCase(queue.port, portName) && Utf16EqualsIgnoringCase(queue.driver, driverName)) return {};
  }
  std::u16string name = driverName;
  // Names are compared without case: if "Foo" and "Foo (Copy 1)" are taken, the queue becomes "Foo
  // (Copy 2)".
  for (unsigned copy = 1; NameTaken(queues, name); ++copy) name = driverName + u" (Copy " + Utf16FromUtf8(std::to_string(copy)) + u")";
  std::u16string port = portName, driver = driverName;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) {
    *error = GetLastError();
    return {};
  }
  // The handle is closed at once, since only the queue's creation is needed here.
  ClosePrinter(printer);
  return name;
}

bool PrintQueueOfDriverExists(const std::u16string& driverName) {
  for (const auto& queue : QueuesList()) {
    if (Utf16EqualsIgnoringCase(queue.driver, driverName)) return true;
  }
  return false;
}

}  // namespace kelo::platform
