// The exported device-installation call of newdev: a driver package installed on the present
// devices of a hardware id.
#include "devinstall/driver_package_install.h"
#include "files/wide_argument.h"
#include "win32/errors.h"
#include "win32/newdev.h"

using namespace kelo::platform;

namespace {

BOOL UpdateDriver(LPCWSTR hardwareId, LPCWSTR infPath, DWORD flags, PBOOL rebootRequired) {
  if (!hardwareId || !*hardwareId || !infPath || !*infPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & ~static_cast<DWORD>(INSTALLFLAG_BITS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  bool reboot = false;
  const DWORD error = DriverPackageInstall(hardwareId, infPath, flags, &reboot);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  // Without a place for the answer a caller leaves the restart to the machine's own prompt,
  // which this machine does not show.
  if (rebootRequired) *rebootRequired = reboot ? TRUE : FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesW(HWND, LPCWSTR HardwareId, LPCWSTR FullInfPath, DWORD InstallFlags,
                                                           PBOOL bRebootRequired) {
  return UpdateDriver(HardwareId, FullInfPath, InstallFlags, bRebootRequired);
}

KELO_IMPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesA(HWND, LPCSTR HardwareId, LPCSTR FullInfPath, DWORD InstallFlags,
                                                           PBOOL bRebootRequired) {
  const WideArgument hardwareId(HardwareId), infPath(FullInfPath);
  return UpdateDriver(hardwareId.get(), infPath.get(), InstallFlags, bRebootRequired);
}

}  // extern "C"
