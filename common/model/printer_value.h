// The binary printer data values the spooler keeps per printer queue. Each has a fixed size;
// a value stored with another size or type is ignored and its default stays in place.
#pragma once

#include "win32.h"

typedef enum _PrinterValueId {
  PRINTER_VALUE_COLOUR_INFO,      // "ColorInfo": COLORINFO, 120 bytes
  PRINTER_VALUE_DEV_PELS_DPI,     // "DevPelsDPI": u32
  PRINTER_VALUE_HT_PATTERN_SIZE,  // "HTPatternSize": u32
  PRINTER_VALUE_INSTALLED_FORM,   // "InstalledForm": InstalledPaper, 88 bytes
  PRINTER_VALUE_PTR_PROP_DATA,    // "PtrPropData": u32 property flags, bits 0..2
  PRINTER_VALUE_INDEX_PEN_DATA,   // "IndexPenData": u8 current pen set 0..7
  PRINTER_VALUE_PEN_DATA,         // "PenData1".."PenData8": u16 pen colour index per pen
} PrinterValueId;

// Bits of "PtrPropData".
#define PRINTER_PROP_ROTATE_TO_SAVE_ROLL 0x1u
#define PRINTER_PROP_PRINT_SMALLER_PAPER 0x2u
#define PRINTER_PROP_FEED_WIDTH_FIRST 0x4u
#define PRINTER_PROP_DEFAULT 0x7u

#define PRINTER_VALUE_MAX_PENS 32

// One value's name and the exact size it must have.
typedef struct _PrinterValue {
  WCHAR name[16];
  DWORD size;
} PrinterValue;

// Names a value of the table with its size. The pen data of set `penSet` (1..8) holds
// `penCount` (1..32) pens; other values ignore both. FALSE for a set or count out of range.
BOOL PrinterValueMake(PrinterValueId id, DWORD penSet, DWORD penCount, PrinterValue* value);

// Whether the spooler's answer to a query with no room lets the value be read: it asks for
// more room (ERROR_MORE_DATA) for exactly the value's size, stored as REG_BINARY.
BOOL PrinterValueAnswerFits(const PrinterValue* value, DWORD status, DWORD type, DWORD needed);

// Reads one value into `buffer` (its size): only when the spooler holds it as REG_BINARY of
// exactly that size; otherwise FALSE and `buffer` keeps what it held, the value's default.
BOOL ReadPrinterValue(HANDLE printer, const PrinterValue* value, LPVOID buffer);
