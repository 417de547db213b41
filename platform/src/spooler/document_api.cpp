// The exported document calls: a job spooled through a printer handle.
#include <mutex>

#include "spooler/document_spool.h"
#include "spooler/printer_handle.h"
#include "spooler/spool_result.h"
#include "text/utf.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// Checks run in this order: handle, level, request, output file. Each failure after the handle
// check sets the last error here, and the function returns the job id or 0.
DWORD DocumentStart(HANDLE handle, DWORD level, const DocumentRequest* request, bool hasOutputFile) {
  auto object = PrinterHandleGetPrinter(handle);
  if (!object) return 0;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (!request) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (hasOutputFile) {
    SetLastError(ERROR_NOT_SUPPORTED);  // printing to a file is not offered by this spooler
    return 0;
  }
  // Every document call on the same handle takes this lock, so a start cannot interleave with a
  // write or page call on another thread.
  std::lock_guard guard(object->documentLock);
  return DocumentStartLocked(*object, *request);
}

// Shared body of the page, write, end and abort calls: it resolves the handle, holds its document
// lock while work runs, and returns FALSE for an unknown handle.
template <typename F>
BOOL WithDocument(HANDLE handle, F&& work) {
  auto object = PrinterHandleGetPrinter(handle);
  if (!object) return FALSE;
  std::lock_guard guard(object->documentLock);
  return work(*object);
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  // A null DOC_INFO still goes through DocumentStart, so a bad handle or level is reported ahead
  // of ERROR_INVALID_PARAMETER.
  if (!pDocInfo) return DocumentStart(hPrinter, Level, nullptr, false);
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  // Missing names become empty strings; an empty datatype is later taken to mean RAW.
  const DocumentRequest request{info->pDocName ? info->pDocName : u"", info->pDatatype ? info->pDatatype : u""};
  // Only a non-empty output file name counts as printing to a file.
  return DocumentStart(hPrinter, Level, &request, info->pOutputFile && *info->pOutputFile);
}

KELO_IMPORT DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  if (!pDocInfo) return DocumentStart(hPrinter, Level, nullptr, false);
  const auto* info = reinterpret_cast<const DOC_INFO_1A*>(pDocInfo);
  // The 8-bit strings are read as UTF-8.
  const DocumentRequest request{info->pDocName ? Utf16FromUtf8(info->pDocName) : u"",
                                info->pDatatype ? Utf16FromUtf8(info->pDatatype) : u""};
  return DocumentStart(hPrinter, Level, &request, info->pOutputFile && *info->pOutputFile);
}

KELO_IMPORT BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  return WithDocument(hPrinter, [](PrinterHandleObject& object) { return DocumentPageStartLocked(object); });
}

KELO_IMPORT BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return WithDocument(hPrinter, [&](PrinterHandleObject& object) { return DocumentWriteLocked(object, pBuf, cbBuf, pcWritten); });
}

KELO_IMPORT BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  // Nothing is recorded when a page ends; the only requirement is an open document.
  return WithDocument(hPrinter, [](PrinterHandleObject& object) { return object.document ? TRUE : SpoolFail(ERROR_SPL_NO_STARTDOC); });
}

KELO_IMPORT BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  return WithDocument(hPrinter, [](PrinterHandleObject& object) { return DocumentEndLocked(object); });
}

KELO_IMPORT BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  return WithDocument(hPrinter, [](PrinterHandleObject& object) { return DocumentAbortLocked(object); });
}

}  // extern "C"
