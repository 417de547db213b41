// The host's part of a property sheet: the printer context and the DlgSheetData block that
// live from the sheet's set-up to its destruction, shared by the document and printer sheets.
#pragma once

#include "context/printer_context.h"
#include "sheet/dlg_sheet_data.h"

// A zero-filled block for `context` (which it then owns) with the printer, the model's forms
// and maximum paper size, and the printer name filled in; the caller sets the records. NULL
// when memory runs out (the context is then destroyed).
DlgSheetData* SheetDataCreate(PrinterContext* context, LPWSTR printerName);

// Destroys the block's context and frees the block.
void SheetDataDestroy(DlgSheetData* data);

// Makes a sheet's block from its header (a DOCUMENTPROPERTYHEADER or DEVICEPROPERTYHEADER);
// NULL on failure, with nothing left allocated.
typedef DlgSheetData* (*SheetSetUpRoutine)(const void* header);

// One sheet call passed on to `extension`: set-up makes the block and makes it the sheet's
// UserData; every other reason finds it and stores the call's printer name; destruction frees
// it after the extension's call. A failed set-up, or a call that finds no block, returns -1
// with ERROR_INVALID_DATA and reaches neither the extension nor any block.
LONG SheetDispatch(PPROPSHEETUI_INFO info, LPARAM lParam, const void* header, LPWSTR printerName, SheetSetUpRoutine setUp,
                   PFNPROPSHEETUI extension);
