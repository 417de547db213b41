// The forms usable on a printer model: the model's own forms, then the spooler's user forms
// that fit it. Entry i is the paper code SETTINGS_FIRST_FORM_CODE + i of a settings record.
#pragma once

#include "model/model_record.h"
#include "settings/document_settings.h"

#define FORM_LIST_NAME_UNITS 100

typedef struct _FormListEntry {
  DWORD flags;  // always 0
  WCHAR name[FORM_LIST_NAME_UNITS];
  SIZEL size;           // micrometres
  RECTL imageableArea;  // micrometres
} FormListEntry;

typedef struct _FormList {
  DWORD count;
  FormListEntry* entries;
} FormList;

// The smallest user form the list takes, micrometres.
#define FORM_LIST_MIN_WIDTH 50800
#define FORM_LIST_MIN_LENGTH 25400

// Builds the list: with `includeModelForms` the model's forms first (imageable area inside
// their margins), then every user form (flags 0) of `printer`'s form database between the
// minimum size and the model's maximum size, in enumeration order. When the spooler cannot
// enumerate (no printer, an error) only the model's forms are listed. NULL when memory runs
// out. FormListFree releases the list.
FormList* FormListBuild(HANDLE printer, const ModelRecord* model, BOOL includeModelForms);
void FormListFree(FormList* list);

// A length in micrometres as a record's tenths of a millimetre, (v + 50) / 100, held within
// the 16-bit field.
SHORT FormTenths(LONG micrometres);
