// The exported calls on bitmap handles: GetObject and DeleteObject. A bitmap handle is an
// engine surface's handle.
#include <cstdlib>
#include <cstring>

#include "engine/surface.h"
#include "gdi/bitmap_selection.h"
#include "gdi/stock_objects.h"
#include "win32/errors.h"
#include "win32/gdi_bitmap.h"

using namespace kelo::platform;

namespace {

int BitmapDescribe(HGDIOBJ object, int size, LPVOID out) {
  auto surface = EngineHandleGetAs<Surface>(object);
  if (!surface) return 0;
  if (!out) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const SURFOBJ& obj = surface->obj;
  BITMAP bitmap{};
  bitmap.bmWidth = obj.sizlBitmap.cx;
  bitmap.bmHeight = obj.sizlBitmap.cy;
  bitmap.bmWidthBytes = std::abs(obj.lDelta);
  bitmap.bmPlanes = 1;
  bitmap.bmBitsPixel = static_cast<WORD>(surface->bytesPerPixel * 8);
  bitmap.bmBits = obj.pvBits;
  std::memcpy(out, &bitmap, sizeof bitmap);
  return sizeof bitmap;
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) { return BitmapDescribe(h, c, pv); }

KELO_IMPORT int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) { return BitmapDescribe(h, c, pv); }

KELO_IMPORT BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  if (StockObjectIndex(ho) >= 0) return TRUE;
  // A bitmap selected into a memory context stays until the context lets it go.
  if (BitmapSelectionHeld(static_cast<HBITMAP>(ho))) return FALSE;
  return EngineHandleRemoveAs<Surface>(ho) ? TRUE : FALSE;
}

}  // extern "C"
