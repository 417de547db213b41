// Adding the pages of a sheet through the host's service, each with its template, title and
// the sheet's block as its parameter; the handle the host returns is kept unchecked.
#pragma once

#include "sheet/dlg_sheet_data.h"

// Label, Appearance, Layout, Status, About.
void DocumentPagesAdd(DlgSheetData* data);
// Status, About, titled from keloext's own string table.
void DevicePagesAdd(DlgSheetData* data);
