// The graphics device interface as a program sees it, for printing: a device context on a
// printer, documents and pages, the drawing calls a program needs to print a picture, and
// the structures they take, with their x64 Windows layouts.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/devmode.h"
#include "win32/geometry.h"

struct HDC__;
typedef HDC__* HDC;
// Any graphics object: every kind of handle converts to it, as on Windows.
typedef void* HGDIOBJ;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HPEN__;
typedef HPEN__* HPEN;

// A colour as a program names it: red in the low byte, then green, then blue.
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
#define RGB(r, g, b)                                                                             \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFF

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

#define LF_FACESIZE 32

typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

// Halftone colour adjustment of a stretched picture.
typedef struct tagCOLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;

// Device-independent bitmaps: a header, colour masks or a colour table, then the rows,
// each padded to 4 bytes, bottom row first unless biHeight is negative.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// The head of a bitmap file (.bmp): "BM", the file's size and where the pixel rows start.
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

static_assert(sizeof(POINT) == 8);
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfItalic) == 20 && offsetof(LOGFONTW, lfFaceName) == 28);
static_assert(sizeof(COLORADJUSTMENT) == 24 && offsetof(COLORADJUSTMENT, caContrast) == 16);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32 && sizeof(RGBQUAD) == 4 && sizeof(BITMAPINFO) == 44);
static_assert(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 && offsetof(DOCINFOW, fwType) == 32);

// Raster operations: the result of pattern (P), source (S) and destination (D) bits.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Line and fill mixes: the result of pen (P) and destination (D) bits.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// How a shrunk picture keeps its pixels.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Background of text.
#define TRANSPARENT 1
#define OPAQUE 2

// Stock objects a program selects into a device context.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DC_BRUSH 18
#define DC_PEN 19

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// Printer escapes.
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19

// Result of the document and page calls on failure.
#define SP_ERROR (-1)

// A device context on a printer: pwszDriver is L"WINSPOOL" or NULL, pwszDevice the printer's
// name, pdm the settings (NULL: the printer's own). The printer's driver is loaded and
// enabled on it; NULL with the last error when the printer or its driver cannot be used.
KELO_IMPORT HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
// Ends an open document as aborted, disables the driver's device and lets the driver go.
KELO_IMPORT BOOL WINAPI DeleteDC(HDC hdc);
KELO_IMPORT int WINAPI GetDeviceCaps(HDC hdc, int index);

// Returns the spooler's job id, or SP_ERROR.
KELO_IMPORT int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
KELO_IMPORT int WINAPI StartPage(HDC hdc);
KELO_IMPORT int WINAPI EndPage(HDC hdc);
KELO_IMPORT int WINAPI EndDoc(HDC hdc);
KELO_IMPORT int WINAPI AbortDoc(HDC hdc);

// Passes the request to the driver; 0 when it has no escapes, below 0 on bad arguments.
KELO_IMPORT int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// The older form: the output size is not given, so only SETCOPYCOUNT's 4-byte answer comes back.
KELO_IMPORT int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);

KELO_IMPORT HGDIOBJ WINAPI GetStockObject(int i);
// Stock brushes and pens, and bitmaps into a memory context; returns the object it replaced, or NULL.
KELO_IMPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
KELO_IMPORT COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
KELO_IMPORT COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);
KELO_IMPORT COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
KELO_IMPORT COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
KELO_IMPORT int WINAPI SetBkMode(HDC hdc, int mode);
// How StretchDIBits and StretchBlt shrink (BLACKONWHITE to HALFTONE); the engine samples the nearest pixel in every mode.
KELO_IMPORT int WINAPI SetStretchBltMode(HDC hdc, int mode);

KELO_IMPORT BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
KELO_IMPORT BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
KELO_IMPORT BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
KELO_IMPORT BOOL WINAPI LineTo(HDC hdc, int x, int y);
KELO_IMPORT BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// Returns the number of source rows drawn, 0 on failure.
KELO_IMPORT int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                                     int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);

#ifdef UNICODE
typedef DOCINFOW DOCINFO;
#  define CreateDC CreateDCW
#  define StartDoc StartDocW
#  define TextOut TextOutW
#endif
