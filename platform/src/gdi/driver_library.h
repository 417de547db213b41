// Printer graphics driver libraries loaded for device contexts. A driver is loaded and
// enabled (DrvEnableDriver) by the first context that uses it and disabled
// (DrvDisableDriver) and freed by the last, so it sees one enable per process however
// many contexts are open on it at once.
#pragma once

#include <string>

#include "win32/ddi.h"

namespace kelo::platform {

// Function indices the engine keeps; a driver's entries beyond them are ignored.
inline constexpr ULONG kDriverFunctionCount = 100;

struct DriverLibrary {
  std::u16string key;  // the path without regard to case
  HMODULE module = nullptr;
  PFN functions[kDriverFunctionCount] = {};
  size_t users = 0;

  // The driver's function at `index` as type F, or null when it has none.
  template <typename F>
  F Function(ULONG index) const {
    return functions[index] ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(functions[index])) : nullptr;
  }
};

// The library at the driver path, loaded and enabled if no context uses it yet; null with
// the last error when it cannot be loaded, is not a user-mode driver, or its table lacks the
// device and surface calls.
DriverLibrary* DriverLibraryAcquire(const std::u16string& path);
void DriverLibraryRelease(DriverLibrary* library);

}  // namespace kelo::platform
