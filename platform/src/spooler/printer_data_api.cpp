// The exported printer data calls: small named values a driver keeps per printer, stored
// under the printer's key in PrinterDriverData. They answer with their status (ERROR_MORE_DATA
// asks for a bigger buffer) and leave it as the thread's last error as well. The 8-bit calls
// carry string data in UTF-8, the stand-in's code page.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/wide_argument.h"
#include "spooler/print_database.h"
#include "spooler/printer_handle.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// The three registry string types; only these are converted between UTF-16 and UTF-8 by the 8-bit
// calls, so binary and DWORD data pass through unchanged.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Reinterprets stored bytes as UTF-16 code units, two bytes each; an odd trailing byte is dropped,
// so 7 bytes give 3 units.
std::u16string UnitsFromBytes(const std::vector<uint8_t>& data) {
  std::u16string units(data.size() / 2, u'\0');
  std::memcpy(units.data(), data.data(), units.size() * 2);
  return units;
}

// Every exit of the data calls goes through here, so the returned status and the thread's last
// error always match.
DWORD Answer(DWORD status) {
  SetLastError(status);
  return status;
}

// The checks run in a fixed order: the handle, then the needed pointer, then the name. The value
// is copied out inside the database read so that conversion and copying happen after the read
// callback has returned.
DWORD DataGet(HANDLE handle, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed, bool narrow) {
  auto printer = PrinterHandleGetPrinter(handle);
  if (!printer) return Answer(ERROR_INVALID_HANDLE);
  if (!needed) return Answer(RPC_X_NULL_REF_POINTER);
  if (!name) return Answer(ERROR_INVALID_PARAMETER);
  RegistryValue value;
  const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    // A handle whose printer was deleted ends here with ERROR_PRINTER_DELETED; a missing
    // PrinterDriverData subkey reads as a missing value.
    if (DWORD found = PrinterHandleFindKey(tree, *printer, key); found != ERROR_SUCCESS) return found;
    RegistryKey* values = key->FindSubkey(kPrinterDataSubkey);
    const RegistryValue* stored = values ? values->FindValue(name) : nullptr;
    if (!stored) return ERROR_FILE_NOT_FOUND;
    value = *stored;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return Answer(error);
  // Narrowing changes the size: a REG_SZ of u"ab" plus its terminator is 6 bytes stored but 3
  // bytes in UTF-8, and the 8-bit caller is told 3.
  if (narrow && IsStringType(value.type)) {
    const std::string text = Utf8FromUtf16(UnitsFromBytes(value.data));
    value.data.assign(text.begin(), text.end());
  }
  // The type and needed size are filled before the size check, so a caller with too small a
  // buffer, or a zero-sized probe, still learns both.
  if (type) *type = value.type;
  *needed = static_cast<DWORD>(value.data.size());
  if (size < value.data.size()) return Answer(ERROR_MORE_DATA);
  // Reached only when the buffer is large enough, so a null buffer with nSize 0 gets
  // ERROR_MORE_DATA rather than this error.
  if (!value.data.empty() && !data) return Answer(ERROR_INVALID_USER_BUFFER);
  std::copy(value.data.begin(), value.data.end(), data);
  return Answer(ERROR_SUCCESS);
}

// Setting data needs administer access on the handle; name and data size are bounded by the
// registry limits before anything is written.
DWORD DataSet(HANDLE handle, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, bool narrow) {
  auto printer = PrinterHandleGetPrinter(handle);
  if (!printer) return Answer(ERROR_INVALID_HANDLE);
  if (!(printer->granted & PRINTER_ACCESS_ADMINISTER)) return Answer(ERROR_ACCESS_DENIED);
  if (!name || (size > 0 && !data)) return Answer(ERROR_INVALID_PARAMETER);
  if (size > kRegistryMaxValueData || std::u16string_view(name).size() > kRegistryMaxValueName) return Answer(ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> bytes(data, data + size);
  if (narrow && IsStringType(type)) {
    // The 8-bit string data is converted to UTF-16 before storing, so "abc" in 3 bytes is stored
    // as 6 bytes.
    const std::u16string units = Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    bytes.resize(units.size() * 2);
    std::memcpy(bytes.data(), units.data(), bytes.size());
  }
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, *printer, key); found != ERROR_SUCCESS) return found;
    RegistryKey* values = key->FindSubkey(kPrinterDataSubkey);
    // The PrinterDriverData subkey is made on the first value written to a printer.
    if (!values) values = tree.CreateSubkey(*key, kPrinterDataSubkey);
    if (!values) return ERROR_GEN_FAILURE;
    tree.SetValue(*values, name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
  return Answer(error);
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  return DataGet(hPrinter, pValueName, pType, pData, nSize, pcbNeeded, false);
}

KELO_IMPORT DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  // The 8-bit name is widened first; the 8-bit flag then converts only the string data.
  const WideArgument name(pValueName);
  return DataGet(hPrinter, name.get(), pType, pData, nSize, pcbNeeded, true);
}

KELO_IMPORT DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return DataSet(hPrinter, pValueName, Type, pData, cbData, false);
}

KELO_IMPORT DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  const WideArgument name(pValueName);
  return DataSet(hPrinter, name.get(), Type, pData, cbData, true);
}

}  // extern "C"
