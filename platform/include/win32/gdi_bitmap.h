// GDI bitmaps as a program holds them: the description GetObject gives and deleting them.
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

// For a bitmap: fills a BITMAP (cbBuffer at least its size) and returns the bytes written,
// or returns the size needed when pv is null; 0 for an unknown handle.
KELO_IMPORT int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv);
KELO_IMPORT int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv);
// Deletes a bitmap; stock objects stay and report success.
KELO_IMPORT BOOL WINAPI DeleteObject(HGDIOBJ ho);

#ifdef UNICODE
#  define GetObject GetObjectW
#else
#  define GetObject GetObjectA
#endif
