// The device mode record: the public part of every document settings record. A driver's
// private part follows the public part (dmSize bytes) and is dmDriverExtra bytes long.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/geometry.h"

// Both name arrays hold this many characters: 64 bytes each in the wide record and 32 in the
// narrow one, which is why DEVMODEW is 220 bytes and DEVMODEA 156.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401

// dmFields: which public members hold a value.
#define DM_ORIENTATION 0x00000001L
// Each flag is one bit, so a reader tests dmFields before trusting a member; for example 0x101
// (DM_ORIENTATION | DM_COPIES) says only those two members hold values.
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
// DM_POSITION, DM_DISPLAYORIENTATION and DM_DISPLAYFIXEDOUTPUT name display members that share
// storage with the printer members, so a record sets bits from one group or the other.
#define DM_POSITION 0x00000020L
// DM_NUP and DM_DISPLAYFLAGS describe the same four bytes, since dmNup and dmDisplayFlags are one
// union member.
#define DM_NUP 0x00000040L
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_ICMMETHOD 0x00800000L
#define DM_ICMINTENT 0x01000000L
#define DM_MEDIATYPE 0x02000000L
#define DM_DITHERTYPE 0x04000000L
#define DM_PANNINGWIDTH 0x08000000L
#define DM_PANNINGHEIGHT 0x10000000L
#define DM_DISPLAYFIXEDOUTPUT 0x20000000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
// A dmPaperSize of this value means the size is given by dmPaperLength and dmPaperWidth instead of
// by a predefined paper.
#define DMPAPER_USER 256
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// The members between dmFields and dmColor: a printer's or a display's.
#define KELO_DEVMODE_PRINTER_OR_DISPLAY \
  union {                               \
    __extension__ struct {              \
      short dmOrientation;              \
      short dmPaperSize;                \
      short dmPaperLength;              \
      short dmPaperWidth;               \
      short dmScale;                    \
      short dmCopies;                   \
      short dmDefaultSource;            \
      short dmPrintQuality;             \
    };                                  \
    __extension__ struct {              \
      POINTL dmPosition;                \
      DWORD dmDisplayOrientation;       \
      DWORD dmDisplayFixedOutput;       \
    };                                  \
  };

#define KELO_DEVMODE_TAIL   \
  WORD dmLogPixels;         \
  DWORD dmBitsPerPel;       \
  DWORD dmPelsWidth;        \
  DWORD dmPelsHeight;       \
  union {                   \
    DWORD dmDisplayFlags;   \
    DWORD dmNup;            \
  };                        \
  DWORD dmDisplayFrequency; \
  DWORD dmICMMethod;        \
  DWORD dmICMIntent;        \
  DWORD dmMediaType;        \
  DWORD dmDitherType;       \
  DWORD dmReserved1;        \
  DWORD dmReserved2;        \
  DWORD dmPanningWidth;     \
  DWORD dmPanningHeight;

typedef struct _devicemodeW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // Code that reaches the private part adds dmSize, not sizeof, to the record's address; the whole
  // block is dmSize + dmDriverExtra bytes.
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  // The union starts at 76 and is 16 bytes either way, as eight shorts or as an 8-byte POINTL plus
  // two DWORDs, so dmColor lands at 92.
  KELO_DEVMODE_PRINTER_OR_DISPLAY
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  // 32 UTF-16 characters take 64 bytes, putting dmLogPixels at 166 and, after that WORD,
  // dmBitsPerPel on its 4-byte boundary at 168 with no padding.
  WCHAR dmFormName[CCHFORMNAME];
  KELO_DEVMODE_TAIL
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;

typedef struct _devicemodeA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  KELO_DEVMODE_PRINTER_OR_DISPLAY
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  KELO_DEVMODE_TAIL
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA;

#undef KELO_DEVMODE_PRINTER_OR_DISPLAY
#undef KELO_DEVMODE_TAIL

// These asserts fix the size and key offsets, so adding, removing or resizing a member fails the
// build instead of silently shifting the members after it.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmSize) == 68 && offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76 && offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92 && offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102 && offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168 && offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196 && offsetof(DEVMODEW, dmPanningHeight) == 216);
static_assert(sizeof(DEVMODEA) == 156);
// The narrow names are 32 bytes each, so dmFormName sits 32 bytes earlier (70) and dmMediaType 64
// bytes earlier (132) than in the wide record.
static_assert(offsetof(DEVMODEA, dmFormName) == 70 && offsetof(DEVMODEA, dmMediaType) == 132);

#ifdef UNICODE
typedef DEVMODEW DEVMODE;
typedef PDEVMODEW PDEVMODE;
typedef LPDEVMODEW LPDEVMODE;
#else
typedef DEVMODEA DEVMODE;
typedef PDEVMODEA PDEVMODE;
typedef LPDEVMODEA LPDEVMODE;
#endif
