// The two conversions between the document settings record and the pages' state.
//
// Dm2Dlg runs once when a document sheet opens. The record has just taken the settings files,
// which any user of the machine can write, so every value a page shows is checked against the
// range that page allows; a value outside it opens as the page's default and is logged. The
// custom scale opens as 100 when it is outside 50..100, the range a job can use.
//
// Dlg2Dm runs at every set-result and writes back only the blocks of pages applied so far.
// The four margins always leave as 0. A selected form that is not inside the page's form list
// counts as the custom entry "USER": the paper fields stay as they are.
#pragma once

#include "sheet/dlg_sheet_data.h"

void Dm2Dlg(DlgSheetData* data, const DocumentSettings* record);
void Dlg2Dm(const DlgSheetData* data, DocumentSettings* record);
