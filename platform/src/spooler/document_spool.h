// A document spooled through a printer handle: StartDocPrinter makes a job and its spool
// file, WritePrinter appends to the file, EndDocPrinter hands the job to the service.
// Each function expects the handle's document lock.
#pragma once

#include <string>

#include "spooler/printer_handle.h"

namespace kelo::platform {

struct DocumentRequest {
  std::u16string name;
  std::u16string datatype;
};

// Makes a spooling job of the handle's printer; returns its id, or 0 with the last error.
DWORD DocumentStartLocked(PrinterHandleObject& handle, const DocumentRequest& request);
// Counts a page of the document.
BOOL DocumentPageStartLocked(PrinterHandleObject& handle);
// Appends bytes to the spool file; returns once write(2) has taken all of them.
// ERROR_PRINT_CANCELLED once the job was cancelled.
BOOL DocumentWriteLocked(PrinterHandleObject& handle, const void* data, DWORD size, DWORD* written);
// Marks the job ready, on disk, and nudges the service; a cancelled job is removed instead.
BOOL DocumentEndLocked(PrinterHandleObject& handle);
// Removes the job being spooled.
BOOL DocumentAbortLocked(PrinterHandleObject& handle);

}  // namespace kelo::platform
