// pnpbind: has the system use the newly installed driver package for every attached printer of
// the model. The installer starts it with the INF's full path and reads only its exit code:
//   0  wrong arguments, newdev.dll or its entry point missing, or the update failed
//   1  the update succeeded
//   2  the update succeeded and the system asks for a restart
// Nothing is shown or logged; the reason of a failure stays in the system's last error.
#include "win32.h"

namespace {

constexpr char kHardwareId[] = "USBPRINT\\VeltraneRZ_T3007C41";
constexpr DWORD kInstallFlagForce = 1;  // INSTALLFLAG_FORCE: the package even when the device's driver looks as good

using UpdateDriverCall = BOOL(WINAPI*)(HWND, LPCSTR, LPCSTR, DWORD, BOOL*);

enum ExitCode : int { kNotBound = 0, kBound = 1, kBoundRestartNeeded = 2 };

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return kNotBound;
  HMODULE library = LoadLibraryA("newdev.dll");
  if (library == nullptr) return kNotBound;
  int result = kNotBound;
  auto update =
      reinterpret_cast<UpdateDriverCall>(reinterpret_cast<void (*)()>(GetProcAddress(library, "UpdateDriverForPlugAndPlayDevicesA")));
  if (update != nullptr) {
    BOOL restart = FALSE;
    if (update(nullptr, kHardwareId, argv[1], kInstallFlagForce, &restart)) result = restart ? kBoundRestartNeeded : kBound;
  }
  FreeLibrary(library);
  return result;
}
