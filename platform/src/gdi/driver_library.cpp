/*
 * Keeps one loaded and enabled copy of each printer driver library, shared by a use count under
 * one lock. DriverLibraryAcquire looks up the case-folded path. On a miss it loads the module,
 * checks that it reports user mode, calls DrvEnableDriver and copies its function table.
 * DriverLibraryRelease calls DrvDisableDriver and frees the module when the count reaches 0. Each
 * Acquire that returns non-null needs exactly one Release.
 */
#include "gdi/driver_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "win32/errors.h"
#include "win32/modules.h"

namespace kelo::platform {
namespace {

// A table longer than this is taken as damaged rather than read on.
constexpr ULONG kMaxTableEntries = 1024;

// A driver whose table lacks any of these is refused.
constexpr ULONG kRequiredFunctions[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
                                        INDEX_DrvDisableSurface};

struct LibraryTable {
  std::mutex lock;
  std::map<std::u16string, std::unique_ptr<DriverLibrary>> libraries;
};

LibraryTable& Table() {
  static auto* table = new LibraryTable;  // outlives threads still running at exit
  return *table;
}

// Only ASCII A to Z are folded, so paths that differ in the case of other letters get separate
// entries.
std::u16string CaseFolded(const std::u16string& path) {
  std::u16string folded = path;
  for (auto& unit : folded) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
  }
  return folded;
}

template <typename F>
F Export(HMODULE module, const char* name) {
  // Cast through a plain function pointer type; null when the module has no such export.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool IsUserModeDriver(HMODULE module) {
  auto query = Export<PFN_DrvQueryDriverInfo>(module, "DrvQueryDriverInfo");
  DWORD userMode = 0, needed = 0;
  return query && query(DRVQUERY_USERMODE, &userMode, sizeof userMode, &needed) && userMode == 1;
}

// Enables the driver and keeps its function table; false with the last error.
bool DriverEnable(DriverLibrary& library) {
  auto enable = Export<PFN_DrvEnableDriver>(library.module, "DrvEnableDriver");
  if (!enable) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  DRVENABLEDATA data{};
  SetLastError(ERROR_SUCCESS);
  if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  bool usable = data.iDriverVersion >= DDI_DRIVER_VERSION_NT4 && data.iDriverVersion <= DDI_DRIVER_VERSION_NT5_01 &&
                data.c <= kMaxTableEntries && (data.c == 0 || data.pdrvfn);
  for (ULONG i = 0; usable && i < data.c; ++i) {
    // Indices at or past kDriverFunctionCount are skipped, and a repeated index keeps its later
    // entry.
    if (data.pdrvfn[i].iFunc < kDriverFunctionCount) library.functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  }
  for (ULONG index : kRequiredFunctions) usable = usable && library.functions[index];
  if (usable) return true;
  // Called only if the copied table held DrvDisableDriver; when the first check failed, nothing
  // was copied.
  if (auto disable = library.Function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  SetLastError(ERROR_PROC_NOT_FOUND);
  return false;
}

}  // namespace

DriverLibrary* DriverLibraryAcquire(const std::u16string& path) {
  auto& table = Table();
  // The lock is held across the load and enable, so two contexts opening the same driver at once
  // cannot load it twice.
  std::lock_guard guard(table.lock);
  const std::u16string key = CaseFolded(path);
  if (auto found = table.libraries.find(key); found != table.libraries.end()) {
    ++found->second->users;
    return found->second.get();
  }
  auto library = std::make_unique<DriverLibrary>();
  library->key = key;
  library->module = LoadLibraryW(path.c_str());
  if (!library->module) return nullptr;
  // Only a user-mode driver can run in this process.
  bool enabled = false;
  if (IsUserModeDriver(library->module)) enabled = DriverEnable(*library);
  else SetLastError(ERROR_NOT_SUPPORTED);
  if (!enabled) {
    // Saved because FreeLibrary may change the last error.
    const DWORD error = GetLastError();
    FreeLibrary(library->module);
    SetLastError(error);
    return nullptr;
  }
  library->users = 1;
  DriverLibrary* acquired = library.get();
  table.libraries.emplace(key, std::move(library));
  return acquired;
}

void DriverLibraryRelease(DriverLibrary* library) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  if (--library->users > 0) return;
  if (auto disable = library->Function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  FreeLibrary(library->module);
  table.libraries.erase(library->key);
}

}  // namespace kelo::platform
