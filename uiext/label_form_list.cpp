/*
 * Builds the label-size list in one local-memory block. It reads the spooler's level-1 forms,
 * counts the built-in forms plus the user forms that fit the model, and allocates records and
 * 200-byte name slots for that count. It then fills the built-ins first and the fitting user forms
 * after, each record's name pointing into its own slot. The spooler buffer is released on every
 * path once it has been read.
 */
#include "label_form_list.h"

#include <string.h>

#include "fendra_log.h"

namespace {

constexpr LONG kNarrowestUserForm = 50799;  // exclusive
constexpr LONG kShortestUserForm = 25399;   // exclusive

BOOL UserFormFits(const FORM_INFO_1A& form, const LONG* maxPaperSize) {
  return form.Flags == FORM_USER && form.Size.cx <= maxPaperSize[0] && form.Size.cy <= maxPaperSize[1] &&
         form.Size.cx > kNarrowestUserForm && form.Size.cy > kShortestUserForm;
}

// The spooler's forms at level 1 in a buffer the caller releases with LocalFree; NULL when
// they cannot be read.
BYTE* SpoolerFormsRead(HANDLE printer, DWORD* returned) {
  DWORD needed = 0;
  *returned = 0;
  // The sizing call is expected to fail with ERROR_INSUFFICIENT_BUFFER and report `needed`; any
  // other outcome ends the read.
  if (EnumFormsA(printer, 1, NULL, 0, &needed, returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    FendraLog("PlotEnumForms: 1st EnumForms failed");
    return NULL;
  }
  BYTE* buffer = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
  if (buffer == NULL) {
    FendraLog("PlotEnumForms: LocalAlloc(%lu) failed", static_cast<unsigned long>(needed));
    return NULL;
  }
  if (!EnumFormsA(printer, 1, buffer, needed, &needed, returned)) {
    FendraLog("PlotEnumForms: 2nd EnumForms failed");
    LocalFree(buffer);
    *returned = 0;
    return NULL;
  }
  return buffer;
}

void EntryFill(FORM_INFO_1A* entry, char* slot, const char* name, size_t nameBytes, SIZEL size, RECTL imageableArea) {
  // Copies up to the terminator, but at most nameBytes and at most 199 bytes. A built-in name
  // without a terminator and a 250-byte spooler name both fit the slot, the latter cut to 199
  // bytes plus the terminator.
  const size_t length = strnlen(name, nameBytes < kLabelFormNameSlot - 1 ? nameBytes : kLabelFormNameSlot - 1);
  memcpy(slot, name, length);
  slot[length] = '\0';
  entry->Flags = 0;
  entry->pName = slot;
  entry->Size = size;
  entry->ImageableArea = imageableArea;
}

}  // namespace

FORM_INFO_1A* LabelFormListBuild(HANDLE printer, const ModelFormTable* builtinForms, const LONG* maxPaperSize, BOOL includeBuiltins,
                                 DWORD* count) {
  *count = 0;
  DWORD returned = 0;
  BYTE* buffer = SpoolerFormsRead(printer, &returned);
  if (buffer == NULL) return NULL;
  const auto* forms = reinterpret_cast<const FORM_INFO_1A*>(buffer);
  // Built-ins count only when asked for and when a table with entries exists.
  const DWORD builtins = includeBuiltins && builtinForms != NULL && builtinForms->entries != NULL ? builtinForms->count : 0;
  DWORD total = builtins;
  for (DWORD i = 0; i < returned; ++i) total += UserFormFits(forms[i], maxPaperSize) ? 1 : 0;
  // A total of 0 leaves list NULL, which takes the same path as a failed allocation: NULL and a
  // count of 0.
  FORM_INFO_1A* list = total != 0 ? static_cast<FORM_INFO_1A*>(LocalAlloc(LPTR, total * kLabelFormEntryBytes)) : NULL;
  if (list == NULL) {
    LocalFree(buffer);
    return NULL;
  }
  // Name slots begin right after the last record, so entry i's name lives at slots + i * 200.
  char* slots = reinterpret_cast<char*>(list + total);
  DWORD next = 0;
  for (DWORD i = 0; i < builtins; ++i, ++next) {
    const ModelForm& form = builtinForms->entries[i];
    // The margins become the imageable rectangle. Example: width 101600 with right margin 1000
    // gives a right edge of 100600.
    const RECTL area = {form.marginLeft, form.marginTop, form.width - form.marginRight, form.length - form.marginBottom};
    EntryFill(&list[next], slots + next * kLabelFormNameSlot, form.name, sizeof form.name, {form.width, form.length}, area);
  }
  for (DWORD i = 0; i < returned; ++i) {
    if (!UserFormFits(forms[i], maxPaperSize)) continue;
    // A record without a name gets an empty one.
    const char* name = forms[i].pName != NULL ? forms[i].pName : "";
    EntryFill(&list[next], slots + next * kLabelFormNameSlot, name, strlen(name), forms[i].Size, forms[i].ImageableArea);
    ++next;
  }
  LocalFree(buffer);
  *count = total;
  return list;
}

void LabelFormListFree(FORM_INFO_1A* list) {
  if (list != NULL) LocalFree(list);
}
