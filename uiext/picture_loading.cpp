/*
 * Shows the product picture in a page's picture control. LoadPagePicture fixes the control's size,
 * loads the bitmap from the picture module and passes it to ScreenBitmapStretched at the size
 * PictureZoomedSize picks from the page's width. The module and the loaded bitmap are released
 * before returning. The zoomed copy stays in the control, and the image it replaces is deleted.
 */
#include "picture_loading.h"

#include "fendra_log.h"

HBITMAP ScreenBitmapStretched(HBITMAP bitmap, SIZE source, SIZE size) {
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HBITMAP zoomed = CreateCompatibleBitmap(screen, size.cx, size.cy);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  if (zoomed && from && to) {
    // Both bitmaps are selected into memory DCs for StretchBlt, and the previous objects are put
    // back afterwards so the DCs can be deleted without a bitmap still selected into them.
    HGDIOBJ fromBefore = SelectObject(from, bitmap);
    HGDIOBJ toBefore = SelectObject(to, zoomed);
    // COLORONCOLOR drops the rows and columns that are removed instead of blending them.
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, source.cx, source.cy, SRCCOPY);
    SelectObject(from, fromBefore);
    SelectObject(to, toBefore);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return zoomed;
}

SIZE PictureZoomedSize(int pageWidth, SIZE bitmap) {
  // A page 1100 pixels wide turns a 150 by 100 bitmap into 300 by 200, one 900 wide gives 225 by
  // 150, and one 800 wide keeps 150 by 100.
  if (pageWidth > 1000) return {bitmap.cx * 2, bitmap.cy * 2};
  if (pageWidth <= 800) return bitmap;
  return {bitmap.cx * 3 / 2, bitmap.cy * 3 / 2};
}

void LoadPagePicture(HWND page, HWND picture, const char* startText) {
  RECT control{};
  GetWindowRect(picture, &control);
  POINT corner{control.left, control.top};
  // GetWindowRect gives screen coordinates and SetWindowPos wants the page's client coordinates,
  // so converting the corner keeps the control where it was while its size changes.
  ScreenToClient(page, &corner);
  SetWindowPos(picture, nullptr, corner.x, corner.y, kPictureControlSide, kPictureControlSide, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT pageRect{};
  GetWindowRect(page, &pageRect);
  FendraLog("%s", startText);
  FendraLog("dialog size %d, %d, %d, %d", pageRect.left, pageRect.right, pageRect.top, pageRect.bottom);

  HMODULE pictures = LoadLibraryA("zunares.dll");
  if (!pictures) {
    FendraLog("Failed to load res.dll 1");
    return;
  }
  HBITMAP bitmap = LoadBitmapA(pictures, MAKEINTRESOURCEA(kProductBitmapId));
  BITMAP info{};
  // GetObjectA must fill the whole BITMAP; otherwise the source size is unknown and nothing is
  // shown.
  if (bitmap && GetObjectA(bitmap, sizeof info, &info) == sizeof info) {
    FendraLog("bitmap size %d, %d", info.bmWidth, info.bmHeight);
    const SIZE source{info.bmWidth, info.bmHeight};
    if (HBITMAP zoomed = ScreenBitmapStretched(bitmap, source, PictureZoomedSize(pageRect.right - pageRect.left, source))) {
      HANDLE previous = reinterpret_cast<HANDLE>(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(zoomed)));
      // The control does not free an image it gives up, so the replaced one is deleted here.
      if (previous) DeleteObject(previous);
    }
  }
  if (bitmap) DeleteObject(bitmap);
  FreeLibrary(pictures);
}
