// The exported document and page calls of a device context.
#include "gdi/document.h"
#include "win32/errors.h"

using namespace kelo::platform;

extern "C" {

KELO_IMPORT int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  return DeviceContextRun(hdc, SP_ERROR, [&](DeviceContext& dc) {
    if (!lpdi) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    const DWORD jobId = DocumentStart(dc, *lpdi);
    return jobId != 0 ? static_cast<int>(jobId) : SP_ERROR;
  });
}

KELO_IMPORT int WINAPI StartPage(HDC hdc) {
  return DeviceContextRun(hdc, SP_ERROR, [](DeviceContext& dc) { return DocumentPageStart(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI EndPage(HDC hdc) {
  return DeviceContextRun(hdc, SP_ERROR, [](DeviceContext& dc) { return DocumentPageEnd(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI EndDoc(HDC hdc) {
  return DeviceContextRun(hdc, SP_ERROR, [](DeviceContext& dc) { return DocumentEnd(dc) ? 1 : SP_ERROR; });
}

KELO_IMPORT int WINAPI AbortDoc(HDC hdc) {
  return DeviceContextRun(hdc, SP_ERROR, [](DeviceContext& dc) { return DocumentAbort(dc) ? 1 : SP_ERROR; });
}

}  // extern "C"
