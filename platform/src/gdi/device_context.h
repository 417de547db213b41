// Device contexts (HDC): on a printer, the driver's device and surface and the document being
// printed; in memory, the bitmap selected into it; on a window, the window's drawing; on the
// screen, the desktop. Each
// holds the drawing state a program sets. Calls on one context run one at a time.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/colour_format.h"
#include "engine/engine_device.h"
#include "engine/surface.h"
#include "gdi/driver_library.h"

namespace kelo::platform {

struct DeviceContext : EngineObject {
  std::mutex lock;
  bool open = false;  // until DeleteDC has taken it down
  HANDLE printer = nullptr;
  std::u16string printerName;
  DriverLibrary* driver = nullptr;  // none for a memory or window context
  HWND window = nullptr;            // GetDC's window
  bool screen = false;              // GetDC(NULL)'s context on the desktop
  HBITMAP initialBitmap = nullptr;  // a memory context's own 1x1 bitmap, selected until another is
  HDEV hdev = nullptr;
  std::shared_ptr<EngineDevice> device;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  ColourFormat deviceColours;  // how the surface's indices stand for colours

  POINT position{0, 0};
  int brush = WHITE_BRUSH;
  int pen = BLACK_PEN;
  COLORREF brushColour = RGB(255, 255, 255);  // DC_BRUSH
  COLORREF penColour = RGB(0, 0, 0);          // DC_PEN
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF backgroundColour = RGB(255, 255, 255);
  int backgroundMode = OPAQUE;
  int stretchMode = BLACKONWHITE;

  bool inDocument = false;
  bool inPage = false;
};

// Runs `work` on the open context under its lock; `failed` with ERROR_INVALID_HANDLE when
// the handle is not an open device context.
std::shared_ptr<DeviceContext> DeviceContextGet(HDC hdc);
template <typename R, typename F>
R DeviceContextRun(HDC hdc, R failed, F&& work) {
  auto dc = DeviceContextGet(hdc);
  if (!dc) return failed;
  std::lock_guard guard(dc->lock);
  if (!dc->open) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed;
  }
  return work(*dc);
}

// The context's surface, for one call; null with ERROR_INVALID_HANDLE when the driver has
// deleted it.
std::shared_ptr<Surface> DeviceContextSurface(const DeviceContext& dc);

// The device's colour index for a program's colour.
ULONG DeviceContextColour(const DeviceContext& dc, COLORREF colour);
// The colour of the selected brush or pen; false for the null brush or pen.
bool DeviceContextBrushColour(const DeviceContext& dc, COLORREF* colour);
bool DeviceContextPenColour(const DeviceContext& dc, COLORREF* colour);

}  // namespace kelo::platform
