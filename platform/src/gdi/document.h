// Documents and pages on a device context: the spooler's job and pages, and the driver's
// document and page calls, in the order a printer driver expects them. Each expects the
// context's lock; each returns false with the last error.
#pragma once

#include "gdi/device_context.h"

namespace kelo::platform {

// StartDocPrinter, then DrvStartDoc with the job id; the job id, or 0.
DWORD DocumentStart(DeviceContext& dc, const DOCINFOW& info);
// StartPagePrinter, then DrvStartPage.
bool DocumentPageStart(DeviceContext& dc);
// DrvSendPage, then EndPagePrinter.
bool DocumentPageEnd(DeviceContext& dc);
// Ends an open page, then DrvEndDoc and EndDocPrinter.
bool DocumentEnd(DeviceContext& dc);
// Marks the document aborted (EngCheckAbort is TRUE from now on), then DrvEndDoc with
// ED_ABORTDOC and AbortPrinter.
bool DocumentAbort(DeviceContext& dc);

}  // namespace kelo::platform
