// The exported document settings calls of winspool: DocumentProperties and
// AdvancedDocumentPropertiesW. Each reaches the printer's interface driver through
// DrvDocumentPropertySheets: page-less for sizes and merges, through the common
// property-sheet service for the pages.
#include <cstring>
#include <memory>
#include <vector>

#include "files/wide_argument.h"
#include "spooler/devmode_bytes.h"
#include "spooler/driver_ui_library.h"
#include "spooler/printer_defaults.h"
#include "spooler/printer_handle.h"
#include "win32/errors.h"
#include "win32/resource_ids.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

constexpr LONG kFailed = -1;

LONG Fail(DWORD error) {
  SetLastError(error);
  return kFailed;
}

// The printer a call names: its handle, or the printer opened by name for the call.
class CallPrinter {
 public:
  // Without a handle, the named printer is opened for use; if that open fails, the handle stays
  // null and the lookup below receives a null handle.
  CallPrinter(HANDLE handle, LPCWSTR name) : handle_(handle) {
    if (handle_ || !name) return;
    std::u16string opened = name;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(opened.data(), &handle_, &defaults)) owned_ = true;
  }
  // Only a handle this object opened is closed, never the caller's.
  ~CallPrinter() {
    if (owned_) ClosePrinter(handle_);
  }
  // Copying is disabled so that an opened handle is closed exactly once.
  CallPrinter(const CallPrinter&) = delete;
  CallPrinter& operator=(const CallPrinter&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

// Every mode reaches the driver's DrvDocumentPropertySheets without a parent sheet. With mode 0
// the header carries no records and the driver's answer, its record size, is returned as it is;
// other modes return IDOK, IDCANCEL or a negative failure.
LONG DocumentPropertiesRun(HWND window, HANDLE handle, LPCWSTR deviceName, PDEVMODEW output, PDEVMODEW input, DWORD mode) {
  const CallPrinter printer(handle, deviceName);
  auto object = PrinterHandleGetPrinter(printer.handle());
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  auto library = DriverUiLibrary::Load(object->name);
  if (!library) return Fail(GetLastError());
  if (!library->documentSheets) return Fail(ERROR_PROC_NOT_FOUND);

  std::u16string printerName = object->name;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer.handle();
  header.pszPrinterName = printerName.data();
  if (mode == 0) return library->documentSheets(nullptr, reinterpret_cast<LPARAM>(&header));

  // Without a record of the caller's, the printer's default record is the one to start from.
  std::vector<uint8_t> defaults;
  // defaults lives for the whole call because input may point into it.
  if (!(mode & DM_IN_BUFFER) || !input) {
    defaults = PrinterDefaultDevModeRead(*object);
    input = defaults.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(defaults.data());
  }
  const LONG size = library->documentSheets(nullptr, reinterpret_cast<LPARAM>(&header));
  // The size is queried again so the output buffer matches the driver's record.
  if (size <= 0) return size < 0 ? size : Fail(ERROR_INVALID_DATA);
  std::vector<uint8_t> scratch;
  // If the caller gives no buffer or asks for no output, the driver still writes into a scratch
  // buffer, because fMode below always adds DM_OUT_BUFFER.
  if (!output || !(mode & (DM_OUT_BUFFER | DM_UPDATE))) {
    scratch.resize(static_cast<size_t>(size));
    output = reinterpret_cast<PDEVMODEW>(scratch.data());
  }
  header.pdmIn = input;
  header.pdmOut = output;
  header.cbOut = static_cast<DWORD>(size);
  header.fMode = mode | DM_OUT_BUFFER;
  LONG answer = IDOK;
  if (!(mode & DM_IN_PROMPT)) {
    if (library->documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)) < 0) return kFailed;
  } else {
    DWORD result = CPSUI_CANCEL;
    // With DM_IN_PROMPT the driver's pages are shown through the common property-sheet service;
    // CPSUI_OK becomes IDOK and any other result becomes IDCANCEL.
    if (CommonPropertySheetUIW(window, library->documentSheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return kFailed;
    answer = result == CPSUI_OK ? IDOK : IDCANCEL;
  }
  // DM_UPDATE makes the result the user's own default record for the printer (level 9).
  if (answer == IDOK && (mode & DM_UPDATE)) {
    PRINTER_INFO_9W info{output};
    if (!SetPrinterW(printer.handle(), 9, reinterpret_cast<LPBYTE>(&info), 0)) return kFailed;
  }
  return answer;
}

}  // namespace

extern "C" {

KELO_IMPORT LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                            PDEVMODEW pDevModeInput, DWORD fMode) {
  return DocumentPropertiesRun(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
}

KELO_IMPORT LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                            PDEVMODEA pDevModeInput, DWORD fMode) {
  const WideArgument name(pDeviceName);
  // The wide layout's extra bytes; subtracting this from the wide size gives the caller's 8-bit
  // size.
  constexpr LONG kNarrowing = sizeof(DEVMODEW) - sizeof(DEVMODEA);
  std::optional<std::vector<uint8_t>> input;
  if ((fMode & DM_IN_BUFFER) && pDevModeInput) {
    // The caller's record is read through its own dmSize and dmDriverExtra and widened before the
    // wide call.
    input = DevModeWiden(pDevModeInput);
    if (!input) return Fail(ERROR_INVALID_PARAMETER);
  }
  const LONG size = DocumentPropertiesRun(hWnd, hPrinter, name.get(), nullptr, nullptr, 0);
  // A size no larger than kNarrowing cannot hold a narrowed record. In mode 0 the caller gets the
  // 8-bit size; for example, a 236-byte wide record is reported as 172.
  if (size <= kNarrowing) return size < 0 ? size : Fail(ERROR_INVALID_DATA);
  if (fMode == 0) return size - kNarrowing;
  // The wide result always lands in this buffer, whatever the caller's mode, and is narrowed
  // afterwards.
  std::vector<uint8_t> output(static_cast<size_t>(size));
  auto* wideInput = input ? reinterpret_cast<PDEVMODEW>(input->data()) : nullptr;
  const LONG result =
      DocumentPropertiesRun(hWnd, hPrinter, name.get(), reinterpret_cast<PDEVMODEW>(output.data()), wideInput, fMode | DM_OUT_BUFFER);
  if (result == IDOK && pDevModeOutput && (fMode & (DM_OUT_BUFFER | DM_UPDATE))) {
    // The narrowed copy is written only when the driver's record is whole, so its length is size -
    // kNarrowing, which is the size mode 0 reported to the caller.
    if (!DevModeIsWhole(output)) return Fail(ERROR_INVALID_DATA);
    const std::vector<uint8_t> narrow = DevModeNarrow(output);
    std::memcpy(pDevModeOutput, narrow.data(), narrow.size());
  }
  return result;
}

KELO_IMPORT LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                                    PDEVMODEW pDevModeInput) {
  // A null output buffer turns the call into a size query.
  if (!pDevModeOutput) return DocumentPropertiesRun(hWnd, hPrinter, pDeviceName, nullptr, nullptr, 0);
  const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (pDevModeInput ? DM_IN_BUFFER : 0);
  // The sheets are always shown; IDOK gives 1, and either cancel or failure gives 0.
  return DocumentPropertiesRun(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, mode) == IDOK ? 1 : 0;
}

}  // extern "C"
