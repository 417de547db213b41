// The Manage labels dialog: the printer's user forms that the model can print, in a list view
// whose cells are asked for on demand, and the fields and buttons that add, modify and delete
// them in the spooler's form database.
#include "manage_labels.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extension_library.h"
#include "fendra_log.h"
#include "form_limits.h"
#include "keloext_ids.h"
#include "page_protocol.h"
#include "label_form_list.h"
#include "language_module.h"

namespace {

constexpr size_t kTextBytes = 256;
constexpr size_t kFieldNameChars = 29;  // the longest name the name field keeps
constexpr char kMessageTitle[] = "RZ-T300";

// What the dialog knows beyond the parameter block: the form the Label page uses and the
// three facts the buttons follow.
struct ManageLabelsDialog {
  ManageLabelsParams* params;
  CHAR inUseName[MANAGE_LABELS_NAME_BYTES];
  BOOL nameChanged;
  BOOL sizeChanged;
  BOOL fieldsComplete;
};

constexpr PageText kTexts[] = {
    {IDC_MANAGE_UNITS_GROUP, 101},
    {IDC_MANAGE_NAME_TEXT, 167},
    {IDC_MANAGE_WIDTH_TEXT, 114},
    {IDC_MANAGE_LENGTH_TEXT, 113},
    {IDC_MANAGE_ADD, 168},
    {IDC_MANAGE_MODIFY, 170},
    {IDC_MANAGE_DELETE, 169},
    {IDOK, 165},
    {IDCANCEL, 166},
};

struct ListColumn {
  const char* title;
  int width;
  int format;
};

constexpr ListColumn kColumns[] = {{"Name", 440, LVCFMT_LEFT}, {"Width", 150, LVCFMT_RIGHT}, {"Length", 150, LVCFMT_RIGHT}};

ManageLabelsDialog* DialogOf(HWND dialog) { return reinterpret_cast<ManageLabelsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A form name into the 128-byte name buffer (or the in-use copy), cut to fit.
void NameCopy(CHAR (&buffer)[MANAGE_LABELS_NAME_BYTES], const char* name) {
  const size_t length = strnlen(name, sizeof buffer - 1);
  memcpy(buffer, name, length);
  buffer[length] = '\0';
}

void TrailingSpacesDrop(char* text) {
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

double UnitSize(LONG micrometres, INT unit) { return micrometres / (unit == 1 ? 25400.0 : 1000.0); }

void SizeTextSet(HWND dialog, int control, LONG micrometres, INT unit) {
  char text[64];
  snprintf(text, sizeof text, "%.3f", UnitSize(micrometres, unit));
  SetDlgItemTextA(dialog, control, text);
}

void MessageShow(HWND dialog, UINT number) {
  char text[kTextBytes];
  getStrFromID(text, number);
  MessageBoxA(dialog, text, kMessageTitle, MB_OK);
}

void ButtonEnable(HWND dialog, int control, BOOL enabled) { EnableWindow(GetDlgItem(dialog, control), enabled); }

BOOL SelectionInUse(const ManageLabelsDialog& state) {
  const FORM_INFO_1A* selection = state.params->selection;
  return selection != NULL && state.inUseName[0] != '\0' && strcmp(selection->pName, state.inUseName) == 0;
}

// The buttons from the three facts; the form the Label page uses can never be deleted.
void ButtonsUpdate(HWND dialog, const ManageLabelsDialog& state) {
  const BOOL selected = state.params->selection != NULL;
  const BOOL unchanged = state.fieldsComplete && !state.nameChanged && !state.sizeChanged && selected;
  ButtonEnable(dialog, IDC_MANAGE_MODIFY, state.fieldsComplete && !state.nameChanged && selected && state.sizeChanged);
  ButtonEnable(dialog, IDC_MANAGE_DELETE, unchanged && !SelectionInUse(state));
  ButtonEnable(dialog, IDC_MANAGE_ADD, state.fieldsComplete && (state.nameChanged || !selected));
  ButtonEnable(dialog, IDOK, unchanged);
}

// Shows the entry `index` (or none for -1) in the fields, which then hold nothing changed.
void SelectionShow(HWND dialog, ManageLabelsDialog* state, INT index) {
  ManageLabelsParams* params = state->params;
  params->flags |= MANAGE_LABELS_FILLING;
  state->nameChanged = FALSE;
  state->sizeChanged = FALSE;
  if (index < 0 || params->forms == NULL || static_cast<DWORD>(index) >= params->formCount) {
    SetDlgItemTextA(dialog, IDC_MANAGE_NAME, "");
    SetDlgItemTextA(dialog, IDC_MANAGE_WIDTH, "");
    SetDlgItemTextA(dialog, IDC_MANAGE_LENGTH, "");
    params->selected = -1;
    params->selection = NULL;
    params->name[0] = '\0';
    state->fieldsComplete = FALSE;
  } else {
    FORM_INFO_1A* entry = &params->forms[index];
    params->selected = index;
    params->selection = entry;
    SetDlgItemTextA(dialog, IDC_MANAGE_NAME, entry->pName);
    SizeTextSet(dialog, IDC_MANAGE_WIDTH, entry->Size.cx, params->unit);
    SizeTextSet(dialog, IDC_MANAGE_LENGTH, entry->Size.cy, params->unit);
    NameCopy(params->name, entry->pName);
    state->fieldsComplete = TRUE;
  }
  ButtonsUpdate(dialog, *state);
  params->flags &= ~static_cast<DWORD>(MANAGE_LABELS_FILLING);
}

void ListRelease(ManageLabelsParams* params) {
  LabelFormListFree(params->forms);
  params->forms = NULL;
  params->formCount = 0;
  params->selected = -1;
  params->selection = NULL;
}

// Lists the printer's user forms anew and selects the last one named by the name buffer.
void ListRefresh(HWND dialog, ManageLabelsDialog* state) {
  ManageLabelsParams* params = state->params;
  const DlgSheetData* sheet = params->host;
  HWND list = GetDlgItem(dialog, IDC_MANAGE_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  ListRelease(params);
  params->forms = LabelFormListBuild(sheet->hPrinter, sheet->BuiltinForms, sheet->MaxPaperSize, FALSE, &params->formCount);
  // The builder answers an empty form database like a failed one: either way nothing is left
  // to select, and the fields must not keep showing a form that is gone.
  INT chosen = -1;
  for (DWORD i = 0; params->forms != NULL && i < params->formCount; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = reinterpret_cast<LPARAM>(&params->forms[i]);
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (int column = 1; column < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++column) {
      LVITEMA cell = {};
      cell.iSubItem = column;
      cell.pszText = LPSTR_TEXTCALLBACKA;
      SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
    }
    if (strcmp(params->forms[i].pName, params->name) == 0) chosen = static_cast<INT>(i);
  }
  if (chosen >= 0) {
    LVITEMA selected = {};
    selected.state = LVIS_SELECTED | LVIS_FOCUSED;
    selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&selected));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(chosen), FALSE);
  }
  SelectionShow(dialog, state, chosen);
}

// The form the fields describe, sizes as typed and converted to micrometres but not yet made
// 32-bit; FALSE when a field is empty.
struct FieldsForm {
  CHAR name[MANAGE_LABELS_NAME_BYTES];
  double width;
  double length;
};

// A size field in micrometres. A size still shown as the selected entry's keeps the entry's
// exact value: three decimals of an inch would otherwise move it by up to 12.7 micrometres.
double FieldSize(const char* text, INT unit, const FORM_INFO_1A* shown, LONG shownSize) {
  if (shown != NULL) {
    char shownText[64];
    snprintf(shownText, sizeof shownText, "%.3f", UnitSize(shownSize, unit));
    if (strcmp(text, shownText) == 0) return shownSize;
  }
  return FormMicrometres(strtod(text, NULL), unit);
}

BOOL FieldsRead(HWND dialog, const ManageLabelsParams& params, FieldsForm* form) {
  char width[kTextBytes];
  char length[kTextBytes];
  GetDlgItemTextA(dialog, IDC_MANAGE_NAME, form->name, sizeof form->name);
  TrailingSpacesDrop(form->name);
  GetDlgItemTextA(dialog, IDC_MANAGE_WIDTH, width, sizeof width);
  GetDlgItemTextA(dialog, IDC_MANAGE_LENGTH, length, sizeof length);
  if (form->name[0] == '\0' || width[0] == '\0' || length[0] == '\0') return FALSE;
  const FORM_INFO_1A* shown = params.selection;
  form->width = FieldSize(width, params.unit, shown, shown != NULL ? shown->Size.cx : 0);
  form->length = FieldSize(length, params.unit, shown, shown != NULL ? shown->Size.cy : 0);
  return TRUE;
}

// A size for the log line, held inside the 32-bit range.
int LoggedSize(double micrometres) {
  if (isnan(micrometres)) return 0;
  if (micrometres > INT_MAX) return INT_MAX;
  if (micrometres < INT_MIN) return INT_MIN;
  return static_cast<int>(micrometres);
}

// Logs and checks the limits; the first one broken is shown. TRUE when the form keeps them.
BOOL LimitsKept(HWND dialog, const ManageLabelsParams& params, const FieldsForm& form) {
  FendraLog("CheckForm : Input(%d, %d) Max(%d, %d)", LoggedSize(form.width), LoggedSize(form.length), static_cast<int>(kFormWidthLimit),
            static_cast<int>(kFormLengthLimit));
  const UINT broken = FormLimitsCheck(form.width, form.length, form.name, params.host->BuiltinForms);
  if (broken == 0) return TRUE;
  MessageShow(dialog, broken);
  return FALSE;
}

// The level-1 record of a form that kept the limits, so its sizes fit 32 bits.
FORM_INFO_1A SpoolerForm(FieldsForm* form) {
  FORM_INFO_1A record = {};
  record.Flags = FORM_USER;
  record.pName = form->name;
  record.Size = {static_cast<LONG>(form->width), static_cast<LONG>(form->length)};
  record.ImageableArea = {0, 0, record.Size.cx, record.Size.cy};
  return record;
}

// A form the spooler took but the model cannot print is left out of every list; the user is
// told so rather than seeing it vanish.
void TooLargeWarn(HWND dialog, const ManageLabelsParams& params, const FORM_INFO_1A& form) {
  const LONG* max = params.host->MaxPaperSize;
  if (max == NULL || (form.Size.cx <= max[0] && form.Size.cy <= max[1])) return;
  char text[kTextBytes * 2];
  snprintf(text, sizeof text,
           "The label size \"%s\" was registered, but it is larger than this printer's largest label (%.3f x %.3f mm), so it is "
           "not listed and cannot be chosen for printing.",
           form.pName, UnitSize(max[0], 0), UnitSize(max[1], 0));
  MessageBoxA(dialog, text, kMessageTitle, MB_OK | MB_ICONWARNING);
}

void AddCommand(HWND dialog, ManageLabelsDialog* state) {
  ManageLabelsParams* params = state->params;
  FieldsForm fields;
  if (!FieldsRead(dialog, *params, &fields) || !LimitsKept(dialog, *params, fields)) return;
  FORM_INFO_1A form = SpoolerForm(&fields);
  if (!AddFormA(params->host->hPrinter, 1, reinterpret_cast<LPBYTE>(&form))) {
    FendraLog("Error AddForm(2) : error code = %d", static_cast<int>(GetLastError()));
    MessageShow(dialog, 203);
    return;
  }
  TooLargeWarn(dialog, *params, form);
  NameCopy(params->name, form.pName);
  ListRefresh(dialog, state);
}

// Replaces the selected form by the fields' one. The spooler cannot change a form in place, so
// the old one is deleted first; when the new one is then refused, the old one is put back so
// that the user's label size is not lost.
void ModifyCommand(HWND dialog, ManageLabelsDialog* state) {
  ManageLabelsParams* params = state->params;
  FieldsForm fields;
  if (params->selection == NULL || !FieldsRead(dialog, *params, &fields) || !LimitsKept(dialog, *params, fields)) return;
  CHAR oldName[MANAGE_LABELS_NAME_BYTES];
  NameCopy(oldName, params->selection->pName);
  FORM_INFO_1A old = *params->selection;
  old.Flags = FORM_USER;
  old.pName = oldName;
  HANDLE printer = params->host->hPrinter;
  if (!DeleteFormA(printer, oldName)) {
    FendraLog("Error DeleteForm(1) : error code = %d", static_cast<int>(GetLastError()));
    MessageShow(dialog, 203);
    return;
  }
  FendraLog("ModifyForm : %s deleted", oldName);
  FORM_INFO_1A form = SpoolerForm(&fields);
  if (!AddFormA(printer, 1, reinterpret_cast<LPBYTE>(&form))) {
    FendraLog("Error AddForm(3) : error code = %d", static_cast<int>(GetLastError()));
    if (!AddFormA(printer, 1, reinterpret_cast<LPBYTE>(&old))) {
      FendraLog("Error AddForm(4) : error code = %d", static_cast<int>(GetLastError()));
    }
    MessageShow(dialog, 203);
    // The database changed under the list: show it as it is now, the old form selected.
    NameCopy(params->name, oldName);
    ListRefresh(dialog, state);
    return;
  }
  TooLargeWarn(dialog, *params, form);
  NameCopy(params->name, form.pName);
  ListRefresh(dialog, state);
}

void DeleteCommand(HWND dialog, ManageLabelsDialog* state) {
  ManageLabelsParams* params = state->params;
  CHAR name[MANAGE_LABELS_NAME_BYTES];
  GetDlgItemTextA(dialog, IDC_MANAGE_NAME, name, sizeof name);
  TrailingSpacesDrop(name);
  if (name[0] == '\0' || (state->inUseName[0] != '\0' && strcmp(name, state->inUseName) == 0)) return;
  if (!DeleteFormA(params->host->hPrinter, name)) {
    MessageShow(dialog, 204);
  } else if (params->formCount <= 1 || params->selected < 0) {
    params->name[0] = '\0';
  } else {
    NameCopy(params->name, params->forms[params->selected == 0 ? 1 : params->selected - 1].pName);
  }
  ListRefresh(dialog, state);
}

// A change in the name, width or length field.
void FieldsEdited(HWND dialog, ManageLabelsDialog* state) {
  const ManageLabelsParams& params = *state->params;
  if (params.flags & MANAGE_LABELS_FILLING) return;
  state->fieldsComplete = FALSE;
  CHAR name[MANAGE_LABELS_NAME_BYTES];
  GetDlgItemTextA(dialog, IDC_MANAGE_NAME, name, sizeof name);
  if (strlen(name) > kFieldNameChars) {
    // Setting the text reports a change of its own, which judges the cut name.
    name[kFieldNameChars] = '\0';
    SetDlgItemTextA(dialog, IDC_MANAGE_NAME, name);
    SendDlgItemMessageA(dialog, IDC_MANAGE_NAME, EM_SETSEL, kFieldNameChars, kFieldNameChars);
    return;
  }
  const FORM_INFO_1A* selection = params.selection;
  if (name[0] != '\0') {
    TrailingSpacesDrop(name);
    state->nameChanged = selection != NULL && strcmp(name, selection->pName) != 0;
    const int controls[2] = {IDC_MANAGE_WIDTH, IDC_MANAGE_LENGTH};
    BOOL sizeChanged = FALSE;
    BOOL sizesThere = TRUE;
    for (int i = 0; i < 2 && sizesThere; ++i) {
      char text[kTextBytes];
      GetDlgItemTextA(dialog, controls[i], text, sizeof text);
      sizesThere = text[0] != '\0';
      if (sizesThere && selection != NULL) {
        char whole[32];
        snprintf(whole, sizeof whole, "%d", static_cast<int>((i == 0 ? selection->Size.cx : selection->Size.cy) / 1000));
        sizeChanged = sizeChanged || strcmp(text, whole) != 0;
      }
    }
    if (sizesThere) {
      state->sizeChanged = sizeChanged;
      state->fieldsComplete = TRUE;
    }
  }
  ButtonsUpdate(dialog, *state);
}

void Initialise(HWND dialog, ManageLabelsDialog* state) {
  char text[kTextBytes];
  getStrFromID(text, 171);
  SetWindowTextA(dialog, text);
  PageTextsSet(dialog, kTexts);
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  ManageLabelsParams* params = state->params;
  CheckRadioButton(dialog, IDC_MANAGE_MM, IDC_MANAGE_INCHES, params->unit == 1 ? IDC_MANAGE_INCHES : IDC_MANAGE_MM);
  HWND list = GetDlgItem(dialog, IDC_MANAGE_LIST);
  for (int i = 0; i < static_cast<int>(sizeof kColumns / sizeof kColumns[0]); ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumns[i].format;
    column.cx = kColumns[i].width;
    column.pszText = const_cast<LPSTR>(kColumns[i].title);
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  params->name[sizeof params->name - 1] = '\0';
  NameCopy(state->inUseName, params->name);
  ListRefresh(dialog, state);
}

void CellText(const ManageLabelsParams& params, NMLVDISPINFOA* info) {
  LVITEMA& item = info->item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == NULL || item.cchTextMax <= 0) return;
  if (params.forms == NULL || item.iItem < 0 || static_cast<DWORD>(item.iItem) >= params.formCount) {
    item.pszText[0] = '\0';
    return;
  }
  const FORM_INFO_1A& form = params.forms[item.iItem];
  const size_t room = static_cast<size_t>(item.cchTextMax);
  switch (item.iSubItem) {
    case 0: snprintf(item.pszText, room, "%s", form.pName); break;
    case 1: snprintf(item.pszText, room, "%.3f", UnitSize(form.Size.cx, params.unit)); break;
    case 2: snprintf(item.pszText, room, "%.3f", UnitSize(form.Size.cy, params.unit)); break;
    default: item.pszText[0] = '\0'; break;
  }
}

INT_PTR Notify(HWND dialog, ManageLabelsDialog* state, const NMHDR* header) {
  if (header->idFrom != IDC_MANAGE_LIST) return FALSE;
  if (header->code == LVN_GETDISPINFOA) {
    CellText(*state->params, reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header)));
    return TRUE;
  }
  if (header->code == NM_CLICK) {
    SelectionShow(dialog, state, reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
    return TRUE;
  }
  return FALSE;
}

void DialogEnd(HWND dialog, ManageLabelsParams* params, INT_PTR result) {
  ListRelease(params);
  EndDialog(dialog, result);
}

INT_PTR Command(HWND dialog, ManageLabelsDialog* state, WORD control, WORD code) {
  if (code == EN_CHANGE && (control == IDC_MANAGE_NAME || control == IDC_MANAGE_WIDTH || control == IDC_MANAGE_LENGTH)) {
    FieldsEdited(dialog, state);
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  ManageLabelsParams* params = state->params;
  switch (control) {
    case IDC_MANAGE_MM:
    case IDC_MANAGE_INCHES:
      params->unit = control == IDC_MANAGE_INCHES ? 1 : 0;
      ListRefresh(dialog, state);
      return TRUE;
    case IDC_MANAGE_ADD: AddCommand(dialog, state); return TRUE;
    case IDC_MANAGE_MODIFY: ModifyCommand(dialog, state); return TRUE;
    case IDC_MANAGE_DELETE: DeleteCommand(dialog, state); return TRUE;
    case IDOK:
      // Enter reaches the default button even while it is disabled.
      if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) DialogEnd(dialog, params, IDOK);
      return TRUE;
    case IDCANCEL: DialogEnd(dialog, params, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK ManageLabelsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog, reinterpret_cast<ManageLabelsDialog*>(lParam));
    return TRUE;
  }
  ManageLabelsDialog* state = DialogOf(dialog);
  if (state == NULL) return FALSE;
  switch (message) {
    case WM_COMMAND: return Command(dialog, state, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: return Notify(dialog, state, reinterpret_cast<const NMHDR*>(lParam));
    default: return FALSE;
  }
}

}  // namespace

INT_PTR ManageLabelsRun(HWND parent, ManageLabelsParams* params) {
  ManageLabelsDialog state = {params, {}, FALSE, FALSE, FALSE};
  const INT_PTR result =
      DialogBoxParamA(g_extensionModule, MAKEINTRESOURCEA(IDD_MANAGE_LABELS), parent, ManageLabelsProc, reinterpret_cast<LPARAM>(&state));
  // Released at OK and Cancel; also when the dialog could not be made.
  ListRelease(params);
  return result;
}
