// The exported escapes: requests a program passes through to the printer's driver.
#include "gdi/device_context.h"
#include "win32/errors.h"

using namespace kelo::platform;

extern "C" {

// Returns -1 for bad sizes or buffers or when the context yields no surface. Returns 0 when the
// context has no driver or the driver has no DrvEscape. Otherwise returns the driver's result as
// an int.
KELO_IMPORT int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  return DeviceContextRun(hdc, -1, [&](DeviceContext& dc) -> int {
    if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && !lpInData) || (cjOutput > 0 && !lpOutData)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    auto escape = dc.driver ? dc.driver->Function<PFN_DrvEscape>(INDEX_DrvEscape) : nullptr;
    if (!escape) return 0;
    auto surface = DeviceContextSurface(dc);
    if (!surface) return -1;
    return static_cast<int>(escape(&surface->obj, static_cast<ULONG>(iEscape), static_cast<ULONG>(cjInput), const_cast<LPSTR>(lpInData),
                                   static_cast<ULONG>(cjOutput), lpOutData));
  });
}

KELO_IMPORT int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  // Only SETCOPYCOUNT gets an output buffer, of sizeof(int). Other escapes pass size 0, so the
  // driver is given no room in pvOut.
  const int outputSize = iEscape == SETCOPYCOUNT && pvOut ? static_cast<int>(sizeof(int)) : 0;
  return ExtEscape(hdc, iEscape, cjIn, pvIn, outputSize, static_cast<LPSTR>(pvOut));
}

}  // extern "C"
