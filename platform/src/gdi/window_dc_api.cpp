// GetDC and ReleaseDC: a context drawing on a window or on the screen. The window keeps what
// is drawn in a bitmap of its client area's size when the first context is asked for, filled
// with the dialog face; a picture of the window shows that bitmap over the window's client
// area. The screen is the desktop bitmap, shown by nothing.
#include "gdi/device_context.h"
#include "gdi/screen.h"
#include "win32/errors.h"
#include "win32/gdi_bitmap.h"
#include "window/window_object.h"
#include "window_paint/classic_colours.h"

using namespace kelo::platform;

namespace {

HBITMAP DrawingMake(const RECT& client) {
  return DisplayBitmapMake(client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1, paint::kFace);
}

// A display context drawing on `bitmap`: the window's drawing, or the desktop for no window.
HDC ContextOn(HBITMAP bitmap, HWND window) {
  auto dc = std::make_shared<DeviceContext>();
  dc->window = window;
  dc->screen = window == nullptr;
  dc->surface = reinterpret_cast<HSURF>(bitmap);
  dc->deviceColours = ColourFormatBgr();
  dc->gdiInfo = DisplayGdiInfo();
  dc->open = true;
  return static_cast<HDC>(EngineHandleInsert(dc));
}

}  // namespace

extern "C" {

// hWnd NULL gives a context on the desktop, which every caller shares.
KELO_IMPORT HDC WINAPI GetDC(HWND hWnd) {
  if (!hWnd) {
    const HBITMAP desktop = ScreenBitmap();
    return desktop ? ContextOn(desktop, nullptr) : nullptr;
  }
  RECT client{};
  if (!GetClientRect(hWnd, &client)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HBITMAP drawing;
  {
    std::lock_guard guard(window::WindowLock());
    auto window = window::WindowGet(hWnd);
    if (!window) return nullptr;
    if (!window->drawing) window->drawing = DrawingMake(client);
    drawing = window->drawing;
  }
  return drawing ? ContextOn(drawing, hWnd) : nullptr;
}

// 1 when hDC was GetDC's context of hWnd (of the screen for NULL), and is now closed; 0
// otherwise.
KELO_IMPORT int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  auto dc = DeviceContextGet(hDC);
  if (!dc) return 0;
  {
    std::lock_guard guard(dc->lock);
    const bool ours = hWnd ? dc->window == hWnd : dc->screen;
    if (!dc->open || !ours) return 0;
  }
  return DeleteDC(hDC) ? 1 : 0;
}

}  // extern "C"
