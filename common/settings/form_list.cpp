/*
 * Builds the list of forms a printer can offer. The model's own forms come first, then the
 * spooler's user forms that fit the model's size limits, all in one block that holds the header
 * and its entries. The spooler's forms are read once into one buffer, which is walked twice: once
 * to count the fitting forms and once to fill the list. FormTenths converts micrometres to the
 * tenths of a millimetre that DEVMODE uses.
 */
#include "settings/form_list.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Forms may be added between the size query and the read; a few rounds settle it.
constexpr int kEnumerateRounds = 4;

// The spooler's form database of `printer` as level-1 records in one block that the caller
// frees; NULL (and no forms) when it cannot be read.
BYTE* SpoolerFormsRead(HANDLE printer, DWORD* count) {
  *count = 0;
  if (printer == NULL) return NULL;
  BYTE* buffer = NULL;
  DWORD size = 0;
  for (int round = 0; round < kEnumerateRounds; ++round) {
    DWORD needed = 0;
    DWORD returned = 0;
    if (EnumFormsW(printer, 1, buffer, size, &needed, &returned)) {
      // A returned count whose records would not fit in the bytes given is refused rather than
      // read.
      if (static_cast<ULONGLONG>(returned) * sizeof(FORM_INFO_1W) > size) break;
      *count = returned;
      return buffer;
    }
    // Another round starts only when a larger size is asked for; the same size would just repeat
    // the failed call.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) break;
    // realloc keeps the old block when it fails, and the free below releases it.
    BYTE* larger = static_cast<BYTE*>(realloc(buffer, needed));
    if (larger == NULL) break;
    buffer = larger;
    size = needed;
  }
  free(buffer);
  return NULL;
}

BOOL UserFormFits(const FORM_INFO_1W* form, const ModelRecord* model) {
  // Flags must equal FORM_USER exactly. Both sides must lie between the list's minimum and the
  // model's maximum.
  return form->Flags == FORM_USER && form->Size.cx >= FORM_LIST_MIN_WIDTH && form->Size.cx <= model->maxWidth &&
         form->Size.cy >= FORM_LIST_MIN_LENGTH && form->Size.cy <= model->maxLength;
}

void ModelFormEntry(const ModelForm* form, FormListEntry* entry) {
  const void* end = memchr(form->name, '\0', sizeof form->name);
  // When the name fills the whole array with no NUL, the whole array is converted.
  const int length = static_cast<int>(end != NULL ? static_cast<const CHAR*>(end) - form->name : sizeof form->name);
  // The conversion leaves one unit free for the NUL written next. A failed conversion gives an
  // empty name.
  const int converted = length > 0 ? MultiByteToWideChar(CP_ACP, 0, form->name, length, entry->name, FORM_LIST_NAME_UNITS - 1) : 0;
  entry->name[converted > 0 ? converted : 0] = 0;
  entry->size.cx = form->width;
  entry->size.cy = form->length;
  entry->imageableArea.left = form->marginLeft;
  entry->imageableArea.top = form->marginTop;
  // Wrapped, not overflowed, for margins no real form has.
  entry->imageableArea.right = static_cast<LONG>(static_cast<LONGLONG>(form->width) - form->marginRight);
  entry->imageableArea.bottom = static_cast<LONG>(static_cast<LONGLONG>(form->length) - form->marginBottom);
}

void UserFormEntry(const FORM_INFO_1W* form, FormListEntry* entry) {
  // A form without a name keeps the zeroed name that calloc gave the entry.
  if (form->pName != NULL) lstrcpynW(entry->name, form->pName, FORM_LIST_NAME_UNITS);
  entry->size = form->Size;
  entry->imageableArea = form->ImageableArea;
}

}  // namespace

FormList* FormListBuild(HANDLE printer, const ModelRecord* model, BOOL includeModelForms) {
  DWORD spoolerCount = 0;
  BYTE* spoolerForms = SpoolerFormsRead(printer, &spoolerCount);
  const FORM_INFO_1W* forms = static_cast<const FORM_INFO_1W*>(static_cast<const void*>(spoolerForms));
  const DWORD modelCount = includeModelForms ? model->forms.count : 0;

  DWORD fitting = 0;
  for (DWORD i = 0; i < spoolerCount; ++i) fitting += UserFormFits(&forms[i], model) ? 1 : 0;
  const size_t total = static_cast<size_t>(modelCount) + fitting;
  FormList* list = static_cast<FormList*>(calloc(1, sizeof(FormList) + total * sizeof(FormListEntry)));
  if (list == NULL) {
    free(spoolerForms);
    return NULL;
  }
  // The entries follow the header in the same allocation, so FormListFree releases both with one
  // free.
  list->entries = static_cast<FormListEntry*>(static_cast<void*>(list + 1));
  // Model forms come first and in their order, so the model's second form is entry 1, which has
  // code SETTINGS_DEFAULT_FORM_CODE.
  for (DWORD i = 0; i < modelCount; ++i) ModelFormEntry(&model->forms.entries[i], &list->entries[list->count++]);
  for (DWORD i = 0; i < spoolerCount; ++i) {
    // This is the same test as in the counting loop over the same buffer, so the filled entries
    // never exceed the allocated count.
    if (UserFormFits(&forms[i], model)) UserFormEntry(&forms[i], &list->entries[list->count++]);
  }
  free(spoolerForms);
  return list;
}

void FormListFree(FormList* list) { free(list); }

SHORT FormTenths(LONG micrometres) {
  // Rounds half up for positive values: 12345 gives 123 and 12350 gives 124. Results beyond
  // SHORT's range are held at its ends.
  const LONGLONG tenths = (static_cast<LONGLONG>(micrometres) + 50) / 100;
  if (tenths > INT16_MAX) return INT16_MAX;
  if (tenths < INT16_MIN) return INT16_MIN;
  return static_cast<SHORT>(tenths);
}
