// The Layout page (template 103): the number of copies, the cutter, the colour management
// choice with its custom profile file, and the hidden cut position. It edits LayoutPage of
// the sheet's block.
//
// Settled safely here: a number typed but not yet checked when the page is applied is checked
// then; numbers too long for the field's reading count as above the limit; the chosen
// profile path is copied bounded to CmsProfile; the typing check leaves the caret after the
// text (without a selection) so that the next digit extends the number; the radio buttons are
// checked by the page, whatever groups the template gives them; the stored profile's name is
// shown whatever the mode, so that Custom shows the profile it will use.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "fendra_log.h"
#include "keloext_ids.h"
#include "language_module.h"
#include "page_procedures.h"
#include "page_protocol.h"

namespace {

constexpr size_t kTextBytes = 256;
constexpr char kSheetTitle[] = "RZ-T300";
constexpr char kProfileDialogTitle[] = "Select Path & FileName";
constexpr char kProfileFilter[] = "icm Files (*.icm)\0*.*\0";
constexpr INT kCutEveryLabels = 1;
constexpr INT kCmsCustom = 2;
constexpr WORD kArrowRangeHighest = 100;

constexpr PageText kTexts[] = {
    {IDC_LAYOUT_CUT_POSITION_GROUP, 150}, {IDC_LAYOUT_GAP_START, 151},    {IDC_LAYOUT_GAP_MIDDLE, 152},      {IDC_LAYOUT_GAP_END, 153},
    {IDC_LAYOUT_COPIES_GROUP, 154},       {IDC_LAYOUT_CUTTER_GROUP, 155}, {IDC_LAYOUT_CUTTER_DISABLED, 156}, {IDC_LAYOUT_CUT_EVERY, 157},
    {IDC_LAYOUT_CUT_JOB_END, 158},        {IDC_LAYOUT_CMS_GROUP, 159},    {IDC_LAYOUT_CMS_MATERIAL, 160},    {IDC_LAYOUT_CMS_NONE, 161},
    {IDC_LAYOUT_CMS_CUSTOM, 162},         {IDC_LAYOUT_SETTING, 163},
};

// A set of radio buttons; the position of a button is the value it stands for.
using Choice = int[3];
constexpr Choice kCutPositionButtons = {IDC_LAYOUT_GAP_START, IDC_LAYOUT_GAP_MIDDLE, IDC_LAYOUT_GAP_END};
constexpr Choice kCutModeButtons = {IDC_LAYOUT_CUTTER_DISABLED, IDC_LAYOUT_CUT_EVERY, IDC_LAYOUT_CUT_JOB_END};
constexpr Choice kCmsButtons = {IDC_LAYOUT_CMS_MATERIAL, IDC_LAYOUT_CMS_NONE, IDC_LAYOUT_CMS_CUSTOM};

// A number field with its arrows: the page keeps the value and its limits itself.
struct NumberField {
  int field;
  int arrows;
  INT LayoutPageState::*value;
  INT highest;
  UINT refusalText;
  bool changedOnEveryLeave;  // leaving the copies field always marks the sheet changed
};

constexpr INT kLowest = 1;
constexpr NumberField kCopies = {IDC_LAYOUT_COPIES, IDC_LAYOUT_COPIES_ARROWS, &LayoutPageState::Copies, 999, 209, true};
constexpr NumberField kCutPages = {IDC_LAYOUT_CUT_PAGES, IDC_LAYOUT_CUT_PAGES_ARROWS, &LayoutPageState::cutPages, 100, 210, false};

void Check(HWND page, int control, BOOL checked) { CheckDlgButton(page, control, checked ? BST_CHECKED : BST_UNCHECKED); }

void ChoiceShow(HWND page, const Choice& buttons, INT chosen) {
  for (int i = 0; i < 3; ++i) Check(page, buttons[i], i == chosen);
}

int ChoicePosition(const Choice& buttons, int control) {
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] == control) return i;
  }
  return -1;
}

void CutModeRule(HWND page, const LayoutPageState& state) {
  const BOOL every = state.CutMode == kCutEveryLabels;
  EnableWindow(GetDlgItem(page, IDC_LAYOUT_CUT_PAGES), every);
  EnableWindow(GetDlgItem(page, IDC_LAYOUT_CUT_PAGES_ARROWS), every);
}

void CmsRule(HWND page, const LayoutPageState& state) {
  const BOOL custom = state.CmsMode == kCmsCustom;
  EnableWindow(GetDlgItem(page, IDC_LAYOUT_SETTING), custom);
  EnableWindow(GetDlgItem(page, IDC_LAYOUT_PROFILE_NAME), custom);
}

// The profile's file name: its path after the last backslash, nothing without one.
void ProfileNameShow(HWND page, const LayoutPageState& state) {
  const char* slash = strrchr(state.CmsProfile, '\\');
  SetDlgItemTextA(page, IDC_LAYOUT_PROFILE_NAME, slash != NULL ? slash + 1 : "");
}

void ChoiceClick(HWND page, LayoutPageState& state, const Choice& buttons, INT LayoutPageState::*value, int control) {
  const INT chosen = ChoicePosition(buttons, control);
  ChoiceShow(page, buttons, chosen);
  const INT old = state.*value;
  state.*value = chosen;
  CutModeRule(page, state);
  CmsRule(page, state);
  if (old != chosen) PageChanged(page);
}

void NumberShow(HWND page, LayoutPageState& state, const NumberField& number) {
  ++state.Updating;
  SetDlgItemInt(page, number.field, static_cast<UINT>(state.*number.value), FALSE);
  --state.Updating;
}

// The field's number; numbers too long for the buffer still read as above every limit.
LONG NumberRead(HWND page, const NumberField& number, bool* empty) {
  char text[32] = {};
  GetDlgItemTextA(page, number.field, text, sizeof text);
  *empty = text[0] == '\0';
  return strtol(text, NULL, 10);
}

void NumberRefused(HWND page, const NumberField& number) {
  char text[kTextBytes];
  getStrFromID(text, number.refusalText);
  MessageBoxA(page, text, kSheetTitle, MB_OK | MB_ICONWARNING);
}

INT NumberClamped(LONG value, const NumberField& number) {
  if (value < kLowest) return kLowest;
  if (value > number.highest) return number.highest;
  return static_cast<INT>(value);
}

// The check when the field loses the focus, or when the page is applied with a number the
// field has not checked yet. The guard also keeps the focus moves of the warning box out.
void NumberLeave(HWND page, LayoutPageState& state, const NumberField& number) {
  ++state.Updating;
  bool empty = false;
  const LONG read = NumberRead(page, number, &empty);
  if (empty || read < kLowest || read > number.highest) NumberRefused(page, number);
  const INT value = NumberClamped(read, number);
  const INT old = state.*number.value;
  state.*number.value = value;
  NumberShow(page, state, number);
  if (number.changedOnEveryLeave || old != value) PageChanged(page);
  --state.Updating;
}

// The check of each change typed while the field has the focus; an empty field waits.
void NumberTyped(HWND page, LayoutPageState& state, const NumberField& number) {
  bool empty = false;
  const LONG read = NumberRead(page, number, &empty);
  if (empty) return;
  ++state.Updating;
  if (read < kLowest || read > number.highest) NumberRefused(page, number);
  const INT value = NumberClamped(read, number);
  const INT old = state.*number.value;
  state.*number.value = value;
  NumberShow(page, state, number);
  const int end = GetWindowTextLengthA(GetDlgItem(page, number.field));
  SendDlgItemMessageA(page, number.field, EM_SETSEL, static_cast<WPARAM>(end), end);
  if (old != value) PageChanged(page);
  --state.Updating;
}

// Whether the field shows the stored number.
bool NumberChecked(HWND page, const LayoutPageState& state, const NumberField& number) {
  BOOL read = FALSE;
  const UINT shown = GetDlgItemInt(page, number.field, &read, FALSE);
  return read && static_cast<INT>(shown) == state.*number.value;
}

void NumberArrow(HWND page, LayoutPageState& state, const NumberField& number, int delta) {
  INT value = state.*number.value;
  if (delta < 0 && value > kLowest) --value;
  if (delta > 0 && value < number.highest) ++value;
  if (value == state.*number.value) return;
  state.*number.value = value;
  NumberShow(page, state, number);
  PageChanged(page);
}

void ProfileChoose(HWND page, LayoutPageState& state) {
  char path[MAX_PATH] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = page;
  dialog.lpstrFilter = kProfileFilter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.lpstrTitle = kProfileDialogTitle;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&dialog)) return;
  lstrcpynA(state.CmsProfile, path, sizeof state.CmsProfile);
  ProfileNameShow(page, state);
  PageChanged(page);
}

void Initialise(HWND page, LPARAM lParam) {
  PageTextsSet(page, kTexts);
  DlgSheetData* data = PageSheetDataStore(page, lParam);
  if (data == NULL) return;
  LayoutPageState& state = data->LayoutPage;
  ++state.Updating;
  ChoiceShow(page, kCutPositionButtons, state.CutPos);
  ChoiceShow(page, kCutModeButtons, state.CutMode);
  ChoiceShow(page, kCmsButtons, state.CmsMode);
  CmsRule(page, state);
  ProfileNameShow(page, state);
  NumberShow(page, state, kCopies);
  NumberShow(page, state, kCutPages);
  for (int arrows : {kCopies.arrows, kCutPages.arrows}) {
    SendDlgItemMessageA(page, arrows, UDM_SETRANGE, 0, MAKELPARAM(kArrowRangeHighest, 0));
  }
  CutModeRule(page, state);
  --state.Updating;
}

void NumberCommand(HWND page, LayoutPageState& state, const NumberField& number, int code) {
  if (code == EN_KILLFOCUS) NumberLeave(page, state, number);
  if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, number.field)) NumberTyped(page, state, number);
}

BOOL Command(HWND page, LayoutPageState& state, int control, int code) {
  if (control == kCopies.field || control == kCutPages.field) {
    NumberCommand(page, state, control == kCopies.field ? kCopies : kCutPages, code);
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (ChoicePosition(kCutPositionButtons, control) >= 0) {
    ChoiceClick(page, state, kCutPositionButtons, &LayoutPageState::CutPos, control);
  } else if (ChoicePosition(kCutModeButtons, control) >= 0) {
    ChoiceClick(page, state, kCutModeButtons, &LayoutPageState::CutMode, control);
  } else if (ChoicePosition(kCmsButtons, control) >= 0) {
    ChoiceClick(page, state, kCmsButtons, &LayoutPageState::CmsMode, control);
  } else if (control == IDC_LAYOUT_SETTING) {
    ProfileChoose(page, state);
  } else {
    return FALSE;
  }
  return TRUE;
}

INT_PTR Notify(HWND page, DlgSheetData* data, const NMHDR* header) {
  FendraLog("EtcNotify :%d\n", static_cast<int>(header->code));
  LayoutPageState& state = data->LayoutPage;
  switch (header->code) {
    case PSN_APPLY:
      for (const NumberField* number : {&kCopies, &kCutPages}) {
        if (!NumberChecked(page, state, *number)) NumberLeave(page, state, *number);
      }
      return PageApplyAnswer(page, data, state.hPage, &state.Applied, TRUE);
    case PSN_KILLACTIVE: return TRUE;
    case UDN_DELTAPOS: {
      const int delta = reinterpret_cast<const NMUPDOWN*>(header)->iDelta;
      if (header->idFrom == static_cast<UINT_PTR>(kCopies.arrows)) NumberArrow(page, state, kCopies, delta);
      if (header->idFrom == static_cast<UINT_PTR>(kCutPages.arrows)) NumberArrow(page, state, kCutPages, delta);
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK LayoutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialise(page, lParam);
    return TRUE;
  }
  DlgSheetData* data = PageSheetData(page);
  if (data == NULL) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (data->LayoutPage.Updating) return FALSE;
      return Command(page, data->LayoutPage, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
      if (data->LayoutPage.Updating) return FALSE;
      return Notify(page, data, reinterpret_cast<const NMHDR*>(lParam));
    default: return FALSE;
  }
}
