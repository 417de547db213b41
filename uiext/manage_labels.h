// The Manage labels dialog (template 115): the printer's user label sizes, added, modified and
// deleted through the spooler. The Label page runs it modally and reads back the name to
// select and the unit.
#pragma once

#include "sheet/dlg_sheet_data.h"

#define MANAGE_LABELS_FILLING 0x10  // set while the dialog fills its own fields
#define MANAGE_LABELS_NAME_BYTES 128

typedef struct _ManageLabelsParams {
  const DlgSheetData* host;  // printer handle, BuiltinForms, MaxPaperSize
  INT selected;              // index into forms; -1 for none
  FORM_INFO_1A* selection;   // forms + selected, or NULL
  FORM_INFO_1A* forms;       // user forms only (LabelFormListBuild without built-ins)
  DWORD formCount;
  DWORD flags;
  CHAR name[MANAGE_LABELS_NAME_BYTES];  // in: the page's form; out: the form to select
  INT unit;                             // 0 mm, 1 inches
} ManageLabelsParams;

// Runs the dialog over `parent`: 1 for OK, 2 for Cancel.
INT_PTR ManageLabelsRun(HWND parent, ManageLabelsParams* params);
