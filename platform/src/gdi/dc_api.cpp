// The exported calls that open a device context on a printer, close any context, and GetDeviceCaps.
#include <vector>

#include "gdi/bitmap_selection.h"
#include "gdi/device_enable.h"
#include "gdi/document.h"
#include "gdi/printer_query.h"
#include "win32/errors.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

HDC OpenFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

bool IsSpoolerDriverName(LPCWSTR name) {
  if (!name) return true;
  const std::u16string_view wanted = u"WINSPOOL";
  std::u16string_view given = name;
  if (given.size() != wanted.size()) return false;
  for (size_t i = 0; i < given.size(); ++i) {
    const char16_t unit = given[i] >= u'a' && given[i] <= u'z' ? static_cast<char16_t>(given[i] - (u'a' - u'A')) : given[i];
    if (unit != wanted[i]) return false;
  }
  return true;
}

// Everything after the printer is open; on failure the caller closes the printer.
HDC DeviceContextOpen(HANDLE printer, LPCWSTR printerName, const DEVMODEW* pdm) {
  auto path = PrinterDriverPath(printer);
  if (!path) return nullptr;
  // Without settings from the program, the printer's own are the device's.
  std::vector<BYTE> printerSettings;
  if (!pdm) printerSettings = PrinterDefaultSettings(printer);
  DEVMODEW* settings = pdm                       ? const_cast<DEVMODEW*>(pdm)
                       : printerSettings.empty() ? nullptr
                                                 : reinterpret_cast<DEVMODEW*>(printerSettings.data());

  auto dc = std::make_shared<DeviceContext>();
  dc->printer = printer;
  dc->printerName = printerName;
  dc->driver = DriverLibraryAcquire(*path);
  if (!dc->driver) return nullptr;
  if (!DeviceEnable(*dc, settings)) {
    const DWORD error = GetLastError();
    DriverLibraryRelease(dc->driver);
    return OpenFail(error);
  }
  dc->open = true;
  return static_cast<HDC>(EngineHandleInsert(dc));
}

}  // namespace

extern "C" {

KELO_IMPORT HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  if (!IsSpoolerDriverName(pwszDriver) || !pwszDevice || !*pwszDevice) return OpenFail(ERROR_INVALID_PARAMETER);
  std::u16string name = pwszDevice;
  // The document's jobs carry the settings the context was made with.
  PRINTER_DEFAULTSW defaults = {nullptr, const_cast<DEVMODEW*>(pdm), PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return nullptr;
  HDC hdc = DeviceContextOpen(printer, pwszDevice, pdm);
  if (!hdc) {
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    return OpenFail(error);
  }
  return hdc;
}

KELO_IMPORT BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = EngineHandleRemoveAs<DeviceContext>(hdc);
  if (!dc) return FALSE;
  std::lock_guard guard(dc->lock);
  if (!dc->open) return TRUE;
  dc->open = false;
  if (!dc->driver) {
    // A memory context lets its bitmap go and frees its own; a window's drawing stays with the window.
    if (dc->initialBitmap) {
      BitmapSelectionRelease(reinterpret_cast<HBITMAP>(dc->surface));
      BitmapSelectionRelease(dc->initialBitmap);
      EngineHandleRemoveAs<Surface>(dc->initialBitmap);
    }
    return TRUE;
  }
  // A document still open is given up, as when the program ends without EndDoc.
  if (dc->inDocument) DocumentAbort(*dc);
  DeviceDisable(*dc);
  DriverLibraryRelease(dc->driver);
  ClosePrinter(dc->printer);
  return TRUE;
}

// What the driver reported in its GDIINFO; 0 for an index it reports nothing for.
KELO_IMPORT int WINAPI GetDeviceCaps(HDC hdc, int index) {
  return DeviceContextRun(hdc, 0, [&](DeviceContext& dc) -> int {
    const GDIINFO& info = dc.gdiInfo;
    switch (index) {
      case DRIVERVERSION: return static_cast<int>(info.ulVersion);
      case TECHNOLOGY: return static_cast<int>(info.ulTechnology);
      case HORZSIZE: return static_cast<int>(info.ulHorzSize);
      case VERTSIZE: return static_cast<int>(info.ulVertSize);
      case HORZRES: return static_cast<int>(info.ulHorzRes);
      case VERTRES: return static_cast<int>(info.ulVertRes);
      case BITSPIXEL: return static_cast<int>(info.cBitsPixel);
      case PLANES: return static_cast<int>(info.cPlanes);
      case NUMCOLORS: return static_cast<int>(info.ulNumColors);
      case ASPECTX: return static_cast<int>(info.ulAspectX);
      case ASPECTY: return static_cast<int>(info.ulAspectY);
      case ASPECTXY: return static_cast<int>(info.ulAspectXY);
      case LOGPIXELSX: return static_cast<int>(info.ulLogPixelsX);
      case LOGPIXELSY: return static_cast<int>(info.ulLogPixelsY);
      case PHYSICALWIDTH: return info.szlPhysSize.cx;
      case PHYSICALHEIGHT: return info.szlPhysSize.cy;
      case PHYSICALOFFSETX: return info.ptlPhysOffset.x;
      case PHYSICALOFFSETY: return info.ptlPhysOffset.y;
      default: return 0;
    }
  });
}

}  // extern "C"
