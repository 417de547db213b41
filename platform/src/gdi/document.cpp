/*
 * Drives a print job through the spooler and the driver together, keeping the context's inDocument
 * and inPage flags and the device's job id and abort flag in step with them. Start calls go to the
 * spooler first and then the driver; end calls go to the driver first and then the spooler. A call
 * made out of order fails with ERROR_INVALID_PRINTER_STATE. The end calls run every step even
 * after one fails and report the first error through FirstError.
 */
#include "gdi/document.h"

#include <string>

#include "win32/errors.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

bool DocumentFail(DWORD error) {
  SetLastError(error);
  return false;
}

// The error a failed step left, or a general failure when it left none.
DWORD StepError() { return GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_GEN_FAILURE; }

// The first failure of a sequence whose every step runs.
class FirstError {
 public:
  void Step(bool done) {
    // A later failure does not replace the first one.
    if (!done && error_ == ERROR_SUCCESS) error_ = StepError();
  }
  bool Result() const {
    if (error_ == ERROR_SUCCESS) return true;
    SetLastError(error_);
    return false;
  }

 private:
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace

DWORD DocumentStart(DeviceContext& dc, const DOCINFOW& info) {
  if (dc.inDocument) return DocumentFail(ERROR_INVALID_PRINTER_STATE);
  auto surface = DeviceContextSurface(dc);
  if (!surface) return 0;
  // The copies give the request pointers that stay valid for the call. Output and datatype stay
  // null when the program passed null.
  std::u16string name = info.lpszDocName ? info.lpszDocName : u"";
  std::u16string output = info.lpszOutput ? info.lpszOutput : u"";
  std::u16string datatype = info.lpszDatatype ? info.lpszDatatype : u"";
  DOC_INFO_1W request = {name.data(), info.lpszOutput ? output.data() : nullptr, info.lpszDatatype ? datatype.data() : nullptr};
  const DWORD jobId = StartDocPrinterW(dc.printer, 1, reinterpret_cast<LPBYTE>(&request));
  if (jobId == 0) return 0;
  dc.device->aborted = false;
  dc.device->jobId = jobId;
  if (auto startDoc = dc.driver->Function<PFN_DrvStartDoc>(INDEX_DrvStartDoc)) {
    // Cleared first so that StepError can tell when a driver failed without setting an error,
    // which is then reported as ERROR_GEN_FAILURE.
    SetLastError(ERROR_SUCCESS);
    if (!startDoc(&surface->obj, name.data(), jobId)) {
      const DWORD error = StepError();
      // A job the driver refused is given up in the spooler. The driver's error is saved
      // beforehand and restored afterwards, since AbortPrinter may change it.
      AbortPrinter(dc.printer);
      dc.device->jobId = 0;
      SetLastError(error);
      return 0;
    }
  }
  dc.inDocument = true;
  return jobId;
}

bool DocumentPageStart(DeviceContext& dc) {
  if (!dc.inDocument || dc.inPage) return DocumentFail(ERROR_INVALID_PRINTER_STATE);
  auto surface = DeviceContextSurface(dc);
  if (!surface || !StartPagePrinter(dc.printer)) return false;
  // Set before the driver call, so a page the driver refuses is still open in the spooler and
  // EndPage closes it.
  dc.inPage = true;
  auto startPage = dc.driver->Function<PFN_DrvStartPage>(INDEX_DrvStartPage);
  SetLastError(ERROR_SUCCESS);
  if (!startPage || startPage(&surface->obj)) return true;
  return DocumentFail(StepError());
}

bool DocumentPageEnd(DeviceContext& dc) {
  if (!dc.inPage) return DocumentFail(ERROR_INVALID_PRINTER_STATE);
  // Cleared up front so that the page counts as ended whatever the later steps return.
  dc.inPage = false;
  FirstError steps;
  auto surface = DeviceContextSurface(dc);
  steps.Step(surface != nullptr);
  if (auto sendPage = dc.driver->Function<PFN_DrvSendPage>(INDEX_DrvSendPage); surface && sendPage) {
    SetLastError(ERROR_SUCCESS);
    steps.Step(sendPage(&surface->obj));
  }
  steps.Step(EndPagePrinter(dc.printer));
  return steps.Result();
}

bool DocumentEnd(DeviceContext& dc) {
  if (!dc.inDocument) return DocumentFail(ERROR_INVALID_PRINTER_STATE);
  FirstError steps;
  if (dc.inPage) steps.Step(DocumentPageEnd(dc));
  auto surface = DeviceContextSurface(dc);
  steps.Step(surface != nullptr);
  if (auto endDoc = dc.driver->Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc); surface && endDoc) {
    SetLastError(ERROR_SUCCESS);
    steps.Step(endDoc(&surface->obj, 0));
  }
  steps.Step(EndDocPrinter(dc.printer));
  // The document is closed even when a step failed.
  dc.inDocument = false;
  dc.device->jobId = 0;
  return steps.Result();
}

bool DocumentAbort(DeviceContext& dc) {
  if (!dc.inDocument) return DocumentFail(ERROR_INVALID_PRINTER_STATE);
  dc.device->aborted = true;
  // The driver's answer does not matter: the document is given up either way.
  auto surface = DeviceContextSurface(dc);
  if (auto endDoc = dc.driver->Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc); surface && endDoc) endDoc(&surface->obj, ED_ABORTDOC);
  const bool aborted = AbortPrinter(dc.printer);
  dc.inDocument = false;
  dc.inPage = false;
  dc.device->jobId = 0;
  return aborted;
}

}  // namespace kelo::platform
