/*
 * Names the spooler's binary printer values and reads one only when its stored type and size match
 * exactly. PrinterValueMake gives the name and the expected size, either from the fixed table or
 * built as PenData1..PenData8. ReadPrinterValue queries with no buffer, accepts the answer only
 * through PrinterValueAnswerFits, and reads into a stack buffer before copying to the caller.
 */
#include "model/printer_value.h"

#include <string.h>

#include "model/installed_paper.h"

namespace {

struct FixedValue {
  const WCHAR* name;
  DWORD size;
};

// clang-format off
const FixedValue kFixedValues[] = {
    {W("ColorInfo"), sizeof(COLORINFO)},
    {W("DevPelsDPI"), sizeof(DWORD)},
    {W("HTPatternSize"), sizeof(DWORD)},
    {W("InstalledForm"), sizeof(InstalledPaper)},
    {W("PtrPropData"), sizeof(DWORD)},
    {W("IndexPenData"), sizeof(BYTE)},
};
// clang-format on
static_assert(sizeof kFixedValues / sizeof kFixedValues[0] == PRINTER_VALUE_PEN_DATA);

constexpr DWORD kPenSets = 8;
constexpr DWORD kLargestValue = sizeof(COLORINFO);
// ReadPrinterValue's stack buffer is kLargestValue bytes. This check keeps an installed-form value
// and a full pen set (32 WORDs, 64 bytes) within it.
static_assert(sizeof(InstalledPaper) <= kLargestValue && sizeof(WORD) * PRINTER_VALUE_MAX_PENS <= kLargestValue);

}  // namespace

BOOL PrinterValueMake(PrinterValueId id, DWORD penSet, DWORD penCount, PrinterValue* value) {
  *value = PrinterValue{};
  if (id == PRINTER_VALUE_PEN_DATA) {
    if (penSet < 1 || penSet > kPenSets || penCount < 1 || penCount > PRINTER_VALUE_MAX_PENS) return FALSE;
    lstrcpynW(value->name, W("PenData"), 16);
    // Index 7 is the character right after "PenData", so set 3 gives "PenData3". The range 1..8
    // keeps it one digit.
    value->name[7] = static_cast<WCHAR>(W('0') + penSet);
    // Two bytes per pen, so 12 pens must be stored as exactly 24 bytes.
    value->size = static_cast<DWORD>(sizeof(WORD)) * penCount;
    return TRUE;
  }
  // Fixed ids index kFixedValues directly, so the enum order must match the table's order.
  if (id < PRINTER_VALUE_COLOR_INFO || id > PRINTER_VALUE_INDEX_PEN_DATA) return FALSE;
  lstrcpynW(value->name, kFixedValues[id].name, 16);
  value->size = kFixedValues[id].size;
  return TRUE;
}

BOOL PrinterValueAnswerFits(const PrinterValue* value, DWORD status, DWORD type, DWORD needed) {
  return status == ERROR_MORE_DATA && type == REG_BINARY && needed == value->size;
}

BOOL ReadPrinterValue(HANDLE printer, const PrinterValue* value, LPVOID buffer) {
  PrinterValue name = *value;  // the spooler takes the name as a writable string
  DWORD type = REG_NONE;
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, name.name, &type, NULL, 0, &needed);
  // The size is checked against kLargestValue before the second call, which writes into a buffer
  // of that many bytes.
  if (value->size > kLargestValue || !PrinterValueAnswerFits(value, status, type, needed)) return FALSE;
  // Read aside: a value changed between the two calls must not reach the caller's buffer.
  BYTE data[kLargestValue];
  status = GetPrinterDataW(printer, name.name, &type, data, value->size, &needed);
  // Type and size are checked again on the second answer, not only on the first.
  if (status != ERROR_SUCCESS || type != REG_BINARY || needed != value->size) return FALSE;
  memcpy(buffer, data, value->size);
  return TRUE;
}
