// A page record of the job stream: the 128-byte page header, a PrintPage device packet whose
// payload holds the page parameters, followed by exactly its data length bytes of page data
// (the picture, top row first, red-green-blue, then padding to a multiple of 128). The
// render driver writes it, the language monitor reads it and sends it to the printer
// unchanged. All numbers are 32-bit little-endian.
//
// The virtual printer (sim/) reads this format with code of its own, kept apart on purpose:
// two independent readings catch a mistake on either side. The page record test
// TheVirtualPrintersOwnReadingAgrees ties the two together.
#pragma once

#include <bit>
#include <stddef.h>

#include "win32.h"

static_assert(std::endian::native == std::endian::little, "the header is laid out as it travels");

#define PAGE_HEADER_SIZE 128
#define PAGE_MAGIC1 0xA5A5A5A5u
#define PAGE_MAGIC2 0x5A5A5A5Au
#define PAGE_COMMAND 1u        // PrintPage
#define PAGE_PARAM_LENGTH 56u  // bytes 16 to 71
#define PAGE_BYTES_PER_PIXEL 3
#define PAGE_DATA_ALIGNMENT 128u

typedef struct _PageHeader {
  DWORD Magic1;
  DWORD Magic2;
  DWORD Cmd;
  DWORD pLen;         // PAGE_HEADER_SIZE
  DWORD ParamLength;  // PAGE_PARAM_LENGTH
  LONG Width;         // pixels per row
  LONG Height;        // rows
  DWORD DataLength;   // bytes of page data after the header
  LONG Copies;
  LONG BytesPerPixel;
  LONG Quality;  // 1 draft to 4 high
  LONG CutPos;
  LONG CutMode;
  LONG cutPages;
  LONG PageKinds;
  LONG MediaType;
  LONG Reserved;
  LONG ScaleMode;
  BYTE Zero[PAGE_HEADER_SIZE - 72];
} PageHeader;

static_assert(sizeof(PageHeader) == PAGE_HEADER_SIZE);
static_assert(offsetof(PageHeader, Magic2) == 4 && offsetof(PageHeader, Cmd) == 8 && offsetof(PageHeader, pLen) == 12);
static_assert(offsetof(PageHeader, ParamLength) == 16 && offsetof(PageHeader, Width) == 20 && offsetof(PageHeader, Height) == 24);
static_assert(offsetof(PageHeader, DataLength) == 28 && offsetof(PageHeader, Copies) == 32);
static_assert(offsetof(PageHeader, BytesPerPixel) == 36 && offsetof(PageHeader, Quality) == 40);
static_assert(offsetof(PageHeader, CutPos) == 44 && offsetof(PageHeader, CutMode) == 48 && offsetof(PageHeader, cutPages) == 52);
static_assert(offsetof(PageHeader, PageKinds) == 56 && offsetof(PageHeader, MediaType) == 60);
static_assert(offsetof(PageHeader, Reserved) == 64 && offsetof(PageHeader, ScaleMode) == 68 && offsetof(PageHeader, Zero) == 72);

// The printer model whose pages these are, as its driver's data file describes it.
#define PAGE_MODEL_DPI 300
#define PAGE_MODEL_MAX_WIDTH_UM 105918
#define PAGE_MODEL_MAX_LENGTH_UM 254000

// Pixels of a page side of `micrometres` at `dpi`, as the render driver sizes its picture:
// whole pixels from tenths of a millimetre, then up to a multiple of 4.
constexpr LONG PageSidePixels(LONG micrometres, LONG dpi) { return ((dpi * (micrometres / 100) + 127) / 254 + 3) / 4 * 4; }

// The largest page data this printer can be sent. The widest and longest printable area
// (105918 by 254000 µm at 300 dpi) is a picture of at most 1252 by 3000 pixels; a landscape
// page swaps the sides, margins only shrink it. At 3 bytes a pixel, rounded up to a multiple
// of 128, that is 11268096 bytes. The monitor refuses to size a buffer for more.
constexpr DWORD PAGE_DATA_LENGTH_MAX =
    (static_cast<DWORD>(PageSidePixels(PAGE_MODEL_MAX_WIDTH_UM, PAGE_MODEL_DPI)) *
         static_cast<DWORD>(PageSidePixels(PAGE_MODEL_MAX_LENGTH_UM, PAGE_MODEL_DPI)) * PAGE_BYTES_PER_PIXEL +
     PAGE_DATA_ALIGNMENT - 1) /
    PAGE_DATA_ALIGNMENT * PAGE_DATA_ALIGNMENT;
static_assert(PageSidePixels(PAGE_MODEL_MAX_WIDTH_UM, PAGE_MODEL_DPI) == 1252);
static_assert(PageSidePixels(PAGE_MODEL_MAX_LENGTH_UM, PAGE_MODEL_DPI) == 3000);
static_assert(PAGE_DATA_LENGTH_MAX == 11268096);

// The data length of a width x height picture: width x height x 3 rounded up to a multiple
// of 128. FALSE for a side that is not positive or a length beyond 32 bits.
BOOL PageDataLengthFor(LONG width, LONG height, DWORD* dataLength);

// A header for a width x height picture: magic values, command, lengths and 3 bytes per
// pixel set, one copy, every other page parameter 0 for the caller to fill. FALSE as
// PageDataLengthFor, with the header untouched.
BOOL PageHeaderInit(PageHeader* header, LONG width, LONG height);

// The 128 bytes of `header` as they travel.
void PageHeaderEncode(const PageHeader* header, BYTE bytes[PAGE_HEADER_SIZE]);
// The header held by 128 stream bytes, at any alignment.
void PageHeaderDecode(const BYTE bytes[PAGE_HEADER_SIZE], PageHeader* header);
// Whether the header carries the two magic values of a page header.
BOOL PageHeaderHasMagic(const PageHeader* header);
