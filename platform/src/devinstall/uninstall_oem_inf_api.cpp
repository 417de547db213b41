// The exported call of the setup library that removes a staged driver package: its
// oemN.inf, its driver-store folder and its record.
#include <algorithm>

#include "devinstall/device_match.h"
#include "devinstall/driver_package_store.h"
#include "devinstall/inf_file.h"
#include "devinstall/print_queue_setup.h"
#include "devinstall/printer_package.h"
#include "files/wide_argument.h"
#include "machine/path_map.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/setupapi.h"

using namespace kelo::platform;

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Whether a device installed from the package is still on the machine (present or not), or
// a queue uses a driver of the package's models.
bool PackageInUse(const StoredPackage& package) {
  if (std::any_of(package.devices.begin(), package.devices.end(), [](const std::u16string& device) { return DeviceIsKnown(device); })) {
    return true;
  }
  InfFile inf;
  PrinterPackage printer;
  InfProblem ignored;
  const auto host = PathMapToHost(std::string_view(DriverStoreInfPath(package.publishedName)));
  if (!host || !InfFileLoad(*host, &inf, &ignored) || !PrinterPackageRead(inf, &printer, &ignored)) return false;
  return std::any_of(printer.models.begin(), printer.models.end(),
                     [](const PrinterModel& model) { return PrintQueueOfDriverExists(Utf16FromUtf8(model.name)); });
}

BOOL UninstallOemInf(LPCWSTR name, DWORD flags) {
  if (!name || !DriverStorePublishedNumber(Utf8FromUtf16(name))) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~static_cast<DWORD>(SUOI_FORCEDELETE)) return Fail(ERROR_INVALID_FLAGS);
  const auto package = DriverStoreFind(Utf8FromUtf16(name));
  if (!package) return Fail(ERROR_FILE_NOT_FOUND);
  if (!(flags & SUOI_FORCEDELETE) && PackageInUse(*package)) {
    OutputDebugStringA(("devinstall: " + package->publishedName + " is in use by a device or a print queue\n").c_str());
    return Fail(ERROR_INF_IN_USE_BY_DEVICES);
  }
  if (DWORD error = DriverStoreRemove(*package); error != ERROR_SUCCESS) return Fail(error);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI SetupUninstallOEMInfW(LPCWSTR InfFileName, DWORD Flags, PVOID) { return UninstallOemInf(InfFileName, Flags); }

KELO_IMPORT BOOL WINAPI SetupUninstallOEMInfA(LPCSTR InfFileName, DWORD Flags, PVOID) {
  const WideArgument name(InfFileName);
  return UninstallOemInf(name.get(), Flags);
}

}  // extern "C"
