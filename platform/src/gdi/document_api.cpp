// The exported document and page calls of a device context.
#include "gdi/document.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

// Documents are printed only on a printer's context, not on a memory or window one.
template <typename F>
int PrinterRun(HDC hdc, F&& work) {
  return DeviceContextRun(hdc, SP_ERROR, [&](DeviceContext& dc) -> int {
    if (!dc.driver) {
      SetLastError(ERROR_INVALID_HANDLE);
      return SP_ERROR;
    }
    return work(dc);
  });
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  return PrinterRun(hdc, [&](DeviceContext& dc) {
    if (!lpdi) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    const DWORD jobId = DocumentStart(dc, *lpdi);
    return jobId != 0 ? static_cast<int>(jobId) : SP_ERROR;
  });
}

KELO_IMPORT int WINAPI StartPage(HDC hdc) {
  return PrinterRun(hdc, [](DeviceContext& dc) { return DocumentPageStart(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI EndPage(HDC hdc) {
  return PrinterRun(hdc, [](DeviceContext& dc) { return DocumentPageEnd(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI EndDoc(HDC hdc) {
  return PrinterRun(hdc, [](DeviceContext& dc) { return DocumentEnd(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI AbortDoc(HDC hdc) {
  return PrinterRun(hdc, [](DeviceContext& dc) { return DocumentAbort(dc) ? 1 : SP_ERROR; });
}

}  // extern "C"
