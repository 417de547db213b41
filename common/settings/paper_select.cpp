/*
 * Chooses the paper of a merged record among the forms listed for the model. PaperSelect builds
 * the list, then PaperChoose tries in turn the request's paper code, its form name, its width and
 * length, and finally the default entry, and the list is freed afterwards. Every outcome is
 * written by one of three writers: a listed entry, a custom size or no paper. Sizes are compared
 * in tenths of a millimetre, with the list's micrometres converted by FormTenths.
 */
#include "settings/paper_select.h"

#include <string.h>

#include "settings/form_list.h"

namespace {

constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr DWORD kSizeFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
// The smallest custom paper, 0.1 mm.
constexpr SHORT kMinWidth = 508;
constexpr SHORT kMinLength = 254;
// Returned by the searches when no entry matches.
constexpr DWORD kNone = 0xFFFFFFFF;

BOOL SizeWithinLimits(const ModelRecord* model, SHORT width, SHORT length) {
  // The model's limits are rounded to tenths the same way as FormTenths, for example 104000 to
  // (104000 + 50) / 100 = 1040; the sum is widened before the 50 is added.
  const LONGLONG maxWidth = (static_cast<LONGLONG>(model->maxWidth) + 50) / 100;
  const LONGLONG maxLength = (static_cast<LONGLONG>(model->maxLength) + 50) / 100;
  return width >= kMinWidth && width <= maxWidth && length >= kMinLength && length <= maxLength;
}

// The name of a record (32 units, perhaps without a NUL) against a list entry's.
BOOL FormNameEquals(const WCHAR* entryName, const WCHAR* recordName) {
  // Makes entryName[CCHFORMNAME], read below, lie inside the entry's array.
  static_assert(FORM_LIST_NAME_UNITS > CCHFORMNAME);
  for (int i = 0; i < CCHFORMNAME; ++i) {
    if (entryName[i] != recordName[i]) return FALSE;
    if (recordName[i] == 0) return TRUE;
  }
  // A 32-unit record name with no NUL matches only an entry whose name is exactly those 32 units.
  return entryName[CCHFORMNAME] == 0;
}

DWORD FormFindName(const FormList* list, const WCHAR* name) {
  for (DWORD i = 0; i < list->count; ++i) {
    if (FormNameEquals(list->entries[i].name, name)) return i;
  }
  return kNone;
}

DWORD FormFindSize(const FormList* list, SHORT width, SHORT length) {
  for (DWORD i = 0; i < list->count; ++i) {
    const FormListEntry& entry = list->entries[i];
    // Because FormTenths rounds, an entry of 60000 µm and one of 60049 µm both match a request of
    // 600.
    if (FormTenths(entry.size.cx) == width && FormTenths(entry.size.cy) == length) return i;
  }
  return kNone;
}

void PaperFromEntry(const FormList* list, DWORD index, DEVMODEW* out) {
  const FormListEntry& entry = list->entries[index];
  out->dmPaperWidth = FormTenths(entry.size.cx);
  out->dmPaperLength = FormTenths(entry.size.cy);
  // The field is cleared first so that the bytes after the copied name are zero; lstrcpynW cuts a
  // longer name to 31 units plus a NUL.
  memset(out->dmFormName, 0, sizeof out->dmFormName);
  lstrcpynW(out->dmFormName, entry.name, CCHFORMNAME);
  // The code is the index turned back into a paper code, so a later merge finds the same entry
  // again by its code.
  out->dmPaperSize = static_cast<short>(SETTINGS_FIRST_FORM_CODE + index);
  out->dmFields |= kPaperFields;
}

void PaperCustom(const DEVMODEW* request, BOOL keepName, DEVMODEW* out) {
  out->dmPaperSize = DMPAPER_USER;
  out->dmPaperWidth = request->dmPaperWidth;
  out->dmPaperLength = request->dmPaperLength;
  out->dmFields |= DM_PAPERSIZE | kSizeFields;
  if (keepName) {
    memcpy(out->dmFormName, request->dmFormName, sizeof out->dmFormName);
    out->dmFields |= DM_FORMNAME;
  } else {
    memset(out->dmFormName, 0, sizeof out->dmFormName);
    out->dmFields &= ~static_cast<DWORD>(DM_FORMNAME);
  }
}

void PaperNone(DEVMODEW* out) {
  out->dmPaperSize = 0;
  out->dmPaperWidth = 0;
  out->dmPaperLength = 0;
  memset(out->dmFormName, 0, sizeof out->dmFormName);
  out->dmFields |= kPaperFields;
}

void PaperChoose(const FormList* list, const ModelRecord* model, const DEVMODEW* request, DEVMODEW* out) {
  const DWORD fields = request->dmFields;
  const SHORT code = request->dmPaperSize;
  const BOOL withinLimits = SizeWithinLimits(model, request->dmPaperWidth, request->dmPaperLength);
  if (fields & DM_PAPERSIZE) {
    // A DMPAPER_USER size outside the limits falls through. The size step needs the limits as
    // well, so such a request ends at the form name or at the default.
    if (code == DMPAPER_USER && withinLimits) return PaperCustom(request, (fields & DM_FORMNAME) != 0, out);
    // The code is at least the first form code here, so the difference is not negative before the
    // unsigned compare with count.
    if (code >= SETTINGS_FIRST_FORM_CODE && static_cast<DWORD>(code - SETTINGS_FIRST_FORM_CODE) < list->count) {
      return PaperFromEntry(list, static_cast<DWORD>(code - SETTINGS_FIRST_FORM_CODE), out);
    }
  }
  if (fields & DM_FORMNAME) {
    const DWORD index = FormFindName(list, request->dmFormName);
    if (index != kNone) return PaperFromEntry(list, index, out);
  }
  // Both size fields are needed. A size that matches a listed form becomes that form, and any
  // other size becomes custom with no name.
  if ((fields & kSizeFields) == kSizeFields && withinLimits) {
    const DWORD index = FormFindSize(list, request->dmPaperWidth, request->dmPaperLength);
    if (index != kNone) return PaperFromEntry(list, index, out);
    return PaperCustom(request, FALSE, out);
  }
  // Entry 1, the default form.
  const DWORD defaultIndex = SETTINGS_DEFAULT_FORM_CODE - SETTINGS_FIRST_FORM_CODE;
  if (defaultIndex < list->count) return PaperFromEntry(list, defaultIndex, out);
  PaperNone(out);
}

}  // namespace

void PaperSelect(HANDLE printer, const ModelRecord* model, const DEVMODEW* request, DEVMODEW* out) {
  FormList* list = FormListBuild(printer, model, TRUE);
  // When FormListBuild returns NULL, the choice still runs with no forms and can only give a
  // custom size or no paper.
  const FormList empty = {0, NULL};
  PaperChoose(list != NULL ? list : &empty, model, request, out);
  FormListFree(list);
}
