// The exported calls that load pictures from resources: bitmaps, icons and cursors.
#include "gdi/dib_bitmap.h"
#include "resources/icon_object.h"
#include "resources/resource_lookup.h"
#include "resources/resource_name.h"
#include "win32/errors.h"
#include "win32/resources.h"

using namespace kelo::platform;

namespace {

// The standard RT_BITMAP resource type number.
constexpr WORD kBitmapType = 2;

// Looks up the bitmap resource and hands its bytes to DibBitmapCreate. On a miss, ResourceBytes
// has already set the last error, so null is returned as is.
HBITMAP BitmapLoad(HINSTANCE module, const ResName& name) {
  // A null module names the system's own bitmaps, of which the stand-in has none.
  if (!module) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto bytes = ResourceBytes(module, kBitmapType, name);
  return bytes ? DibBitmapCreate(*bytes) : nullptr;
}

// A null module stands for the system's own icons and cursors, which are known only by number, so
// a string name fails. Otherwise ResourceDirectoryOf sets the error when the module is bad, and
// IconLoad picks the image for the requested size and sharing.
HICON IconOrCursorLoad(HINSTANCE module, const ResName& name, bool cursor, int width, int height, bool shared) {
  if (!module) {
    if (!name.IsOrdinal()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return IconSystem(name.ordinal, cursor);
  }
  auto directory = ResourceDirectoryOf(module);
  if (!directory) return nullptr;
  return IconLoad(*directory, name, cursor, width, height, shared);
}

// The shared path of LoadImageA and LoadImageW. Loading from a file is refused before the type is
// checked. cx and cy reach only icons and cursors, and among the other flags only LR_SHARED has an
// effect.
HANDLE ImageLoad(HINSTANCE module, const ResName& name, UINT type, int cx, int cy, UINT flags) {
  if (flags & LR_LOADFROMFILE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  switch (type) {
    case IMAGE_BITMAP: return BitmapLoad(module, name);
    case IMAGE_ICON:
    // For example, IMAGE_CURSOR with LR_SHARED gives cursor true and shared true.
    case IMAGE_CURSOR: return IconOrCursorLoad(module, name, type == IMAGE_CURSOR, cx, cy, (flags & LR_SHARED) != 0);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

// A null name is rejected, which also rules out MAKEINTRESOURCE(0), since that pointer is null.
bool NameGiven(const void* name) {
  if (name) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

extern "C" {

KELO_IMPORT HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (!NameGiven(name)) return nullptr;
  return ImageLoad(hInst, ResNameFromNarrow(name), type, cx, cy, fuLoad);
}

KELO_IMPORT HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (!NameGiven(name)) return nullptr;
  return ImageLoad(hInst, ResNameFromWide(name), type, cx, cy, fuLoad);
}

KELO_IMPORT HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  if (!NameGiven(lpBitmapName)) return nullptr;
  return BitmapLoad(hInstance, ResNameFromNarrow(lpBitmapName));
}

KELO_IMPORT HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  if (!NameGiven(lpBitmapName)) return nullptr;
  return BitmapLoad(hInstance, ResNameFromWide(lpBitmapName));
}

KELO_IMPORT HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (!NameGiven(lpIconName)) return nullptr;
  // Always shared and at the default size, so repeated calls for the same icon return one handle,
  // and destroying it reports success but keeps it.
  return IconOrCursorLoad(hInstance, ResNameFromNarrow(lpIconName), false, 0, 0, true);
}

KELO_IMPORT HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  if (!NameGiven(lpIconName)) return nullptr;
  return IconOrCursorLoad(hInstance, ResNameFromWide(lpIconName), false, 0, 0, true);
}

KELO_IMPORT HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!NameGiven(lpCursorName)) return nullptr;
  return IconOrCursorLoad(hInstance, ResNameFromNarrow(lpCursorName), true, 0, 0, true);
}

KELO_IMPORT HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!NameGiven(lpCursorName)) return nullptr;
  return IconOrCursorLoad(hInstance, ResNameFromWide(lpCursorName), true, 0, 0, true);
}

// Both destroy calls go to IconDestroy, because a cursor is an IconObject with cursor set.
KELO_IMPORT BOOL WINAPI DestroyIcon(HICON hIcon) { return IconDestroy(hIcon) ? TRUE : FALSE; }

KELO_IMPORT BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return IconDestroy(hCursor) ? TRUE : FALSE; }

}  // extern "C"
