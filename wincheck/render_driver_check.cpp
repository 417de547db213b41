// Loads keloprn.dll as the spooler does and calls the entry points that need no kernel-mode
// graphics engine: the driver query, the driver's enable with its function table, and disable.
//   render_driver_check FOLDER   (the folder of the built deliverables)
#include <cstdio>

#include "check_report.h"
#include "module_exports.h"
#include "win32.h"

namespace {

using kelo::wincheck::Check;

typedef BOOL(APIENTRY* QueryDriverInfoFunction)(DWORD, PVOID, DWORD, PDWORD);
typedef BOOL(APIENTRY* EnableDriverFunction)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID(APIENTRY* DisableDriverFunction)(VOID);

// The engine's function indices of the driver's table, in the driver's order: disable driver,
// enable, reset, complete and disable PDEV, enable and disable surface, line, bit-block
// transfer, stretch, copy, text, send page, start page, start doc, end doc, escape.
constexpr ULONG kTableIndices[] = {8, 0, 7, 1, 2, 3, 4, 31, 18, 20, 19, 23, 32, 33, 35, 34, 24};
constexpr ULONG kTableCount = sizeof kTableIndices / sizeof kTableIndices[0];
constexpr ULONG kDriverVersion = 0x20000;
constexpr DWORD kUserModeQuery = 1;

bool AddressInModule(HMODULE module, PFN function) {
  const auto* image = reinterpret_cast<const BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  const auto* address = reinterpret_cast<const BYTE*>(function);
  return address >= image && address < image + nt->OptionalHeader.SizeOfImage;
}

void DriverQueryCheck(QueryDriverInfoFunction query) {
  DWORD answer = 0;
  DWORD needed = 0;
  Check(query(kUserModeQuery, &answer, sizeof answer, &needed) && answer == 1 && needed == 4,
        "DrvQueryDriverInfo says user-mode driver in 4 bytes");
  BYTE small[3] = {};
  needed = 0;
  SetLastError(0);
  Check(!query(kUserModeQuery, small, sizeof small, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed == 4,
        "DrvQueryDriverInfo with 3 bytes asks for 4");
  SetLastError(0);
  Check(!query(kUserModeQuery + 1, &answer, sizeof answer, &needed) && GetLastError() == ERROR_INVALID_PARAMETER,
        "DrvQueryDriverInfo refuses another query");
}

void DriverEnableCheck(HMODULE module, EnableDriverFunction enable) {
  DRVENABLEDATA data = {};
  SetLastError(0);
  Check(!enable(kDriverVersion - 1, sizeof data, &data) && GetLastError() == ERROR_BAD_DRIVER_LEVEL,
        "DrvEnableDriver refuses an engine older than 0x20000");
  SetLastError(0);
  Check(!enable(DDI_DRIVER_VERSION_NT5_01, 15, &data) && GetLastError() == ERROR_INVALID_PARAMETER,
        "DrvEnableDriver refuses 15 bytes of enable data");

  Check(enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data) != FALSE, "DrvEnableDriver succeeds");
  Check(data.iDriverVersion == kDriverVersion, "the driver version is 0x20000");
  Check(data.c == kTableCount && data.pdrvfn != NULL, "the function table has 17 entries");
  if (data.c != kTableCount || data.pdrvfn == NULL) return;
  for (ULONG i = 0; i < kTableCount; ++i) {
    char what[96];
    std::snprintf(what, sizeof what, "table entry %lu has index %lu and a function of the driver", i + 1, kTableIndices[i]);
    Check(data.pdrvfn[i].iFunc == kTableIndices[i] && AddressInModule(module, data.pdrvfn[i].pfn), what);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: render_driver_check FOLDER\n");
    return 2;
  }
  HMODULE module = kelo::wincheck::DeliverableLoad(argv[1], "keloprn.dll");
  if (module != NULL) {
    kelo::wincheck::ExportsCheck(module, "keloprn.dll", {"DrvQueryDriverInfo", "DrvEnableDriver", "DrvDisableDriver"});
    auto query = kelo::wincheck::ExportFind<QueryDriverInfoFunction>(module, "DrvQueryDriverInfo");
    auto enable = kelo::wincheck::ExportFind<EnableDriverFunction>(module, "DrvEnableDriver");
    auto disable = kelo::wincheck::ExportFind<DisableDriverFunction>(module, "DrvDisableDriver");
    if (query != NULL && enable != NULL && disable != NULL) {
      DriverQueryCheck(query);
      DriverEnableCheck(module, enable);
      disable();
    }
    Check(FreeLibrary(module) != FALSE, "keloprn.dll unloads");
  }
  return kelo::wincheck::CheckReportFinish("render_driver_check");
}
