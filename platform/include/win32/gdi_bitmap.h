// GDI bitmaps as a program holds them: memory contexts and window contexts to draw them in,
// block transfers between contexts, the description GetObject gives and deleting them.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/gdi.h"

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmPlanes) == 16 && offsetof(BITMAP, bmBits) == 24);

// A memory context (hdc: any context, or NULL) holding a 1x1 bitmap until another is selected.
KELO_IMPORT HDC WINAPI CreateCompatibleDC(HDC hdc);
// A 32-bit bitmap; a zero width or height gives a 1x1 bitmap.
KELO_IMPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A 32-bit BI_RGB bitmap whose rows the program writes through *ppvBits (bottom-up for a
// positive biHeight); other depths and file mappings are not supported.
KELO_IMPORT HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection, DWORD offset);
#define CBM_INIT 0x04L
// A bitmap of pbmih's size; with CBM_INIT, pjBits as pbmi describes them (1 to 32 bits,
// uncompressed) are copied in, else it starts black. DIB_PAL_COLORS is not supported.
KELO_IMPORT HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits, const BITMAPINFO* pbmi,
                                          UINT iUsage);
KELO_IMPORT BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Scales by the nearest pixel in every stretch mode; negative extents mirror.
KELO_IMPORT BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                                   int hSrc, DWORD rop);
// A context drawing on the window's client area, or on the screen for NULL (a 96-dpi, 32-bit
// display of 1024 x 768, as GetDeviceCaps tells); ReleaseDC closes it.
KELO_IMPORT HDC WINAPI GetDC(HWND hWnd);
KELO_IMPORT int WINAPI ReleaseDC(HWND hWnd, HDC hDC);

// For a bitmap: fills a BITMAP (cbBuffer at least its size) and returns the bytes written,
// or returns the size needed when pv is null; 0 for an unknown handle.
KELO_IMPORT int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv);
KELO_IMPORT int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv);
// Deletes a bitmap; stock objects stay and report success; a bitmap selected into a memory
// context is refused (FALSE) until it is selected out or the context deleted.
KELO_IMPORT BOOL WINAPI DeleteObject(HGDIOBJ ho);

#ifdef UNICODE
#  define GetObject GetObjectW
#else
#  define GetObject GetObjectA
#endif
