// What one call of the printer interface driver knows about its printer: the model record,
// the document settings merged for the call, the printer data values and, for a pen plotter,
// its pens. Made and destroyed by the entry point that needs it.
#pragma once

#include "context/query_messages.h"
#include "model/installed_paper.h"
#include "model/model_record.h"
#include "settings/document_settings.h"

// Option bit of CreatePrinterContext: read the printer data values (all eight pen sets of a
// pen plotter among them).
#define PRINTER_CONTEXT_READ_VALUES 0x1u

#define PRINTER_CONTEXT_PEN_SETS 8

typedef struct _PrinterContext {
  HANDLE hPrinter;
  ModelRecord* model;         // one reference, released with the context
  DocumentSettings settings;  // dmDeviceName holds the driver name
  DWORD mergeResult;          // the rejected fields of the merge; 0 without settings
  InstalledPaper installedPaper;
  DWORD propertyFlags;  // "PtrPropData" bits 0..2
  DWORD penSet;         // current pen set 0..7
  DWORD penSets;        // pen sets `pens` holds: 1, or 8 with the printer data values
  WORD* pens;           // pen plotters: penCount colour indexes per set; NULL otherwise
} PrinterContext;

// Builds the context of `printer`: the defaults of its model with `settings` (may be NULL)
// merged over them, the model's default installed paper and property flags 7, and with
// PRINTER_CONTEXT_READ_VALUES the printer data values over those defaults. NULL when the
// model cannot be had or memory runs out; `error` (may be NULL) then receives
// QUERY_MESSAGE_NO_MEMORY.
PrinterContext* CreatePrinterContext(HANDLE printer, const DEVMODEW* settings, DWORD* error, DWORD options);

// Releases the model reference and frees the context.
void DestroyPrinterContext(PrinterContext* context);
