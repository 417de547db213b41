// The Label page (template 101): label size, material, media sensing, unit, orientation,
// mirroring and rotation, and how the image is sized. It edits LabelPage of the sheet's block
// and owns the page's form list, which the Manage labels dialog changes.
//
// Settled safely here: a dmPaperSize that is neither the custom size (256) nor a position of
// the form list opens as the custom entry "USER"; a custom scale is 50..100, the range a job
// can use (typed values above 100 and the arrows stop at 100), and a value typed but not yet
// checked when the page is applied is checked then; after a Manage labels dialog that leaves
// no form at all, the label's size stays as it was instead of being read from an empty list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fendra_log.h"
#include "keloext_ids.h"
#include "label_form_list.h"
#include "language_module.h"
#include "manage_labels.h"
#include "page_procedures.h"
#include "page_protocol.h"
#include "picture_loading.h"

namespace {

constexpr size_t kTextBytes = 256;
constexpr char kSheetTitle[] = "RZ-T300";
constexpr char kCustomSizeName[] = "USER";
constexpr UINT kInvalidScaleText = 206;
constexpr INT kScaleLowest = 50;
constexpr INT kScaleHighest = 100;
constexpr INT kScaleDefault = 100;
constexpr INT kMaterialFirst = 4;
// Offsets in the existing comments: 300 shows as 3.000 in millimetres, and 300.00448 / 2540 shows
// as 0.118 in inches.
constexpr double kGapMillimetreSetting = 300.0;  // 3 mm in 1/100 mm
constexpr double kGapInchSetting = 300.00448;    // the inch setting's 0.1181 in
constexpr INT kSensorContinuous = 0;
constexpr INT kSensorGap = 1;
constexpr INT kScaleCustom = 1;

// Pairs of control and text number handed to PageTextsSet.
constexpr PageText kTexts[] = {
    {IDC_LABEL_UNITS_GROUP, 101},  {IDC_LABEL_ORIENTATION_GROUP, 102},
    {IDC_LABEL_LANDSCAPE, 103},    {IDC_LABEL_PORTRAIT, 104},
    {IDC_LABEL_MARGIN_GROUP, 105}, {IDC_LABEL_BASICS_GROUP, 106},
    {IDC_LABEL_MANAGE, 107},       {IDC_LABEL_SENSOR_TEXT, 108},
    {IDC_LABEL_SIZE_TEXT, 109},    {IDC_LABEL_MATERIAL_TEXT, 110},
    {IDC_LABEL_MIRROR, 111},       {IDC_LABEL_ROTATE, 112},
    {IDC_LABEL_LENGTH_TEXT, 113},  {IDC_LABEL_WIDTH_TEXT, 114},
    {IDC_LABEL_SIZING_GROUP, 115}, {IDC_LABEL_ORIGINAL, 116},
    {IDC_LABEL_CUSTOM, 117},       {IDC_LABEL_FIT, 118},
    {IDC_LABEL_GAP_TEXT, 119},
};

// A name's position is the stored PageKinds value: 0 continuous, 1 gap, 2 black mark. Initialise
// and SensorChosen rely on this order.
constexpr const char* kSensorNames[] = {"Continuous", "Gap", "Black Mark"};
// Same order as the state's Margin array, which TextsRefresh walks by index.
constexpr int kMarginControls[] = {IDC_LABEL_MARGIN_TOP, IDC_LABEL_MARGIN_BOTTOM, IDC_LABEL_MARGIN_LEFT, IDC_LABEL_MARGIN_RIGHT};
// A button's position is its ScaleMode value: 0 original size, 1 custom, 2 fit to paper.
constexpr int kScaleButtons[] = {IDC_LABEL_ORIGINAL, IDC_LABEL_CUSTOM, IDC_LABEL_FIT};
// Initialise gives every one of these arrow controls the same 0..100 range.
constexpr int kArrowControls[] = {IDC_LABEL_MARGIN_TOP_ARROWS,   IDC_LABEL_MARGIN_BOTTOM_ARROWS, IDC_LABEL_MARGIN_LEFT_ARROWS,
                                  IDC_LABEL_MARGIN_RIGHT_ARROWS, IDC_LABEL_GAP_ARROWS,           IDC_LABEL_PERCENT_ARROWS};

LabelPageState& State(DlgSheetData* data) { return data->LabelPage; }

void Check(HWND page, int control, BOOL checked) { CheckDlgButton(page, control, checked ? BST_CHECKED : BST_UNCHECKED); }

// A length of the page (1/100 mm) in the current unit, "%.3f".
void LengthShow(HWND page, int control, double value, INT unit) {
  char text[64];
  // Stored lengths are 1/100 mm, and inches divide by 2540. Example: 10160 shows as 101.600 in
  // millimetres or 4.000 in inches.
  snprintf(text, sizeof text, "%.3f", value / (unit == 1 ? 2540.0 : 100.0));
  SetDlgItemTextA(page, control, text);
}

void TextsRefresh(HWND page, LabelPageState& state) {
  // Updating is a counter, not a flag, so nested holders such as Initialise keep the guard until
  // the outermost decrement. While it is non-zero, the page procedure ignores the WM_COMMAND and
  // WM_NOTIFY messages that setting these texts raises.
  ++state.Updating;
  for (int i = 0; i < 4; ++i) LengthShow(page, kMarginControls[i], state.Margin[i], state.Unit);
  LengthShow(page, IDC_LABEL_WIDTH, state.Width, state.Unit);
  LengthShow(page, IDC_LABEL_LENGTH, state.Length, state.Unit);
  LengthShow(page, IDC_LABEL_GAP, state.PageGapDlg, state.Unit);
  --state.Updating;
}

void MarginLimitsRecompute(LabelPageState& state) {
  // A third of the current width bounds left and right margins, and a third of the length bounds
  // top and bottom. Every path that changes the size or unit recomputes them.
  state.MaxMarginLR = state.Width / 3;
  state.MaxMarginTB = state.Length / 3;
}

void ScaleButtonsShow(HWND page, const LabelPageState& state) {
  // Exactly one button is checked. The percentage field and its arrows are enabled only in Custom
  // mode.
  for (int mode = 0; mode < 3; ++mode) Check(page, kScaleButtons[mode], state.ScaleMode == mode);
  const BOOL custom = state.ScaleMode == kScaleCustom;
  EnableWindow(GetDlgItem(page, IDC_LABEL_PERCENT), custom);
  EnableWindow(GetDlgItem(page, IDC_LABEL_PERCENT_ARROWS), custom);
}

// Continuous media cannot be scaled: Custom and Fit to Paper are offered for labels only.
void SensorScaleRule(HWND page, LabelPageState& state) {
  const BOOL labels = state.PageKinds != kSensorContinuous;
  EnableWindow(GetDlgItem(page, IDC_LABEL_CUSTOM), labels);
  EnableWindow(GetDlgItem(page, IDC_LABEL_FIT), labels);
  // Choosing continuous media also forces Original sizing and redraws the buttons to match.
  if (!labels) {
    state.ScaleMode = 0;
    ScaleButtonsShow(page, state);
  }
}

void PercentShow(HWND page, LabelPageState& state, INT value) {
  ++state.Updating;
  // Written signed and under the Updating guard, so the EN_CHANGE this raises is not taken for
  // typing.
  SetDlgItemInt(page, IDC_LABEL_PERCENT, static_cast<UINT>(value), TRUE);
  --state.Updating;
}

void ScaleRefused(HWND page) {
  char text[kTextBytes];
  getStrFromID(text, kInvalidScaleText);
  MessageBoxA(page, text, kSheetTitle, MB_OK);
}

void ScaleStore(HWND page, LabelPageState& state, INT value) {
  // Marks the page changed only when the number differs, so retyping the same percentage leaves
  // the page as it was.
  if (state.ScalePercent != value) {
    state.ScalePercent = value;
    PageChanged(page);
  }
}

// The percentage field's check when it is left, or when the page is applied with a value the
// field has not checked yet.
void PercentLeave(HWND page, LabelPageState& state) {
  char text[32] = {};
  GetDlgItemTextA(page, IDC_LABEL_PERCENT, text, sizeof text);
  // atoi gives 0 for text that is no number, which falls below 50. Example: "abc" or "150" shows
  // the message, sets the arrows' position to 0 and stores 100.
  INT value = atoi(text);
  if (text[0] == '\0' || value < kScaleLowest || value > kScaleHighest) {
    ScaleRefused(page);
    SendDlgItemMessageA(page, IDC_LABEL_PERCENT_ARROWS, UDM_SETPOS, 0, 0);
    value = kScaleDefault;
  }
  ScaleStore(page, state, value);
  PercentShow(page, state, value);
}

// Whether the field shows the stored percentage and it is one a job can use.
bool PercentChecked(HWND page, const LabelPageState& state) {
  BOOL number = FALSE;
  const INT shown = static_cast<INT>(GetDlgItemInt(page, IDC_LABEL_PERCENT, &number, TRUE));
  // number is FALSE for empty or non-numeric text. That, a shown value differing from the stored
  // one, or one outside 50..100, counts as unchecked.
  return number && shown == state.ScalePercent && shown >= kScaleLowest && shown <= kScaleHighest;
}

void PercentTyped(HWND page, LabelPageState& state) {
  HWND field = GetDlgItem(page, IDC_LABEL_PERCENT);
  char text[32] = {};
  GetWindowTextA(field, text, sizeof text);
  // An empty field is left alone while typing; PercentLeave handles it when focus goes.
  if (text[0] == '\0') return;
  INT value = atoi(text);
  // Only zero, negative and over-100 values are corrected while typing. Example: 0 or -5 becomes
  // 50, and 250 becomes 100. Values 1..49 are kept as typed (the 7 on the way to 75, for example),
  // and PercentLeave refuses what is still under 50.
  if (value <= 0) {
    ScaleRefused(page);
    value = kScaleLowest;
  } else if (value > kScaleHighest) {
    ScaleRefused(page);
    value = kScaleHighest;
  }
  SendDlgItemMessageA(page, IDC_LABEL_PERCENT_ARROWS, UDM_SETPOS, 0, MAKELPARAM(value, 0));
  ScaleStore(page, state, value);
  PercentShow(page, state, value);
  // Setting the text moves the caret. Placing it after the last character lets the user go on
  // typing where they were.
  const int end = GetWindowTextLengthA(field);
  SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(end), end);
}

void PercentArrow(HWND page, LabelPageState& state, int delta) {
  INT value = state.ScalePercent;
  // One point per arrow step, within 50..100. At a bound the value is unchanged and the function
  // returns without marking anything.
  if (delta < 0 && value > kScaleLowest) --value;
  if (delta > 0 && value < kScaleHighest) ++value;
  if (value == state.ScalePercent) return;
  PercentShow(page, state, value);
  ScaleStore(page, state, value);
}

// The Size list from the form list, with "USER" behind it when the record asks for a custom
// size (or for a position the list does not have).
void SizeListFill(HWND page, const LabelPageState& state) {
  // Only the form list's names go in. Initialise itself appends the USER entry, at position
  // FormCount, when the record needs it.
  SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_RESETCONTENT, 0, 0);
  for (DWORD i = 0; i < state.FormCount; ++i) {
    SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.FormList[i].pName));
  }
}

void FormSizeTake(LabelPageState& state) {
  const FORM_INFO_1A& form = state.FormList[state.CurSelForm];
  // Form sizes are micrometres, and integer division by 10 gives the page's 1/100 mm. Example:
  // 101600 becomes 10160.
  state.Width = form.Size.cx / 10;
  state.Length = form.Size.cy / 10;
}

void RecordSizeTake(LabelPageState& state, const DocumentSettings* record) {
  // DEVMODE paper width and length count tenths of a millimetre, so times 10 gives 1/100 mm.
  // Example: 1016 becomes 10160.
  state.Width = record->dmPublic.dmPaperWidth * 10.0;
  state.Length = record->dmPublic.dmPaperLength * 10.0;
}

void Initialise(HWND page, LPARAM lParam) {
  char text[kTextBytes];
  PageTextsSet(page, kTexts);
  DlgSheetData* data = PageSheetDataStore(page, lParam);
  // Without sheet data the page keeps only its texts.
  if (data == NULL) return;
  LabelPageState& state = State(data);
  // Held over the whole setup, so the buttons, lists and fields filled below trigger no handling.
  ++state.Updating;
  Check(page, IDC_LABEL_MM, state.Unit == 0);
  Check(page, IDC_LABEL_INCHES, state.Unit == 1);
  Check(page, IDC_LABEL_LANDSCAPE, state.Orientation == 0);
  Check(page, IDC_LABEL_PORTRAIT, state.Orientation == 1);
  ScaleButtonsShow(page, state);
  PercentShow(page, state, state.ScalePercent);
  Check(page, IDC_LABEL_MIRROR, state.Mirror != 0);
  Check(page, IDC_LABEL_ROTATE, state.Img_180 != 0);
  // UDM_SETRANGE takes the maximum in the low word, so each control spans 0..100.
  for (int arrows : kArrowControls) SendDlgItemMessageA(page, arrows, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
  for (UINT number = 120; number <= 126; ++number) {
    getStrFromID(text, number);
    SendDlgItemMessageA(page, IDC_LABEL_MATERIAL_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Texts 120..126 fill positions 0..6, which stand for materials 4..10. Example: Material 6
  // selects position 2.
  SendDlgItemMessageA(page, IDC_LABEL_MATERIAL_LIST, CB_SETCURSEL, static_cast<WPARAM>(state.Material - kMaterialFirst), 0);
  for (const char* sensor : kSensorNames) {
    SendDlgItemMessageA(page, IDC_LABEL_SENSOR_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sensor));
  }
  SendDlgItemMessageA(page, IDC_LABEL_SENSOR_LIST, CB_SETCURSEL, static_cast<WPARAM>(state.PageKinds), 0);
  SensorScaleRule(page, state);
  LoadPagePicture(page, GetDlgItem(page, IDC_LABEL_PICTURE), "Load Image Start...1");

  // Built-ins come first, so position i stands for paper code SETTINGS_FIRST_FORM_CODE + i.
  state.FormList = LabelFormListBuild(data->hPrinter, data->BuiltinForms, data->MaxPaperSize, TRUE, &state.FormCount);
  SizeListFill(page, state);
  FendraLog("-CurSelForm = %d", state.CurSelForm);
  const DocumentSettings* record = data->dmOutput;
  const LONG position = static_cast<LONG>(record->dmPublic.dmPaperSize) - SETTINGS_FIRST_FORM_CODE;
  // Example with five forms: the first form code + 2 selects position 2. The custom code 256, or
  // any code below the first form code or beyond the fifth form, appends USER at position 5 and
  // selects it.
  if (record->dmPublic.dmPaperSize == DMPAPER_USER || position < 0 || static_cast<DWORD>(position) >= state.FormCount) {
    SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kCustomSizeName));
    state.CurSelForm = static_cast<INT>(state.FormCount);
  } else {
    state.CurSelForm = position;
  }
  SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_SETCURSEL, static_cast<WPARAM>(state.CurSelForm), 0);
  FendraLog("CurSelForm = %d", state.CurSelForm);
  // The size always comes from the record here, even when a listed form is selected, so the page
  // opens with the record's own size.
  RecordSizeTake(state, record);
  MarginLimitsRecompute(state);
  --state.Updating;
  TextsRefresh(page, state);
}

void UnitClick(HWND page, LabelPageState& state, INT unit) {
  const INT old = state.Unit;
  // Only the unit changes; stored lengths stay in 1/100 mm and are shown again in the new unit.
  state.Unit = unit;
  MarginLimitsRecompute(state);
  TextsRefresh(page, state);
  if (old != unit) PageChanged(page);
}

void ScaleClick(HWND page, LabelPageState& state, INT mode) {
  const INT old = state.ScaleMode;
  state.ScaleMode = mode;
  ScaleButtonsShow(page, state);
  if (old != mode) PageChanged(page);
}

void SizeChosen(HWND page, DlgSheetData* data) {
  LabelPageState& state = State(data);
  const LRESULT selected = SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL returns a negative CB_ERR when nothing is selected.
  if (selected < 0) return;
  state.CurSelForm = static_cast<INT>(selected);
  // A position inside the form list takes that form's size. The USER position after the list falls
  // back to the record's size.
  if (static_cast<DWORD>(selected) < state.FormCount) {
    FormSizeTake(state);
  } else {
    RecordSizeTake(state, data->dmOutput);
  }
  MarginLimitsRecompute(state);
  TextsRefresh(page, state);
}

void MaterialChosen(HWND page, LabelPageState& state) {
  const LRESULT selected = SendDlgItemMessageA(page, IDC_LABEL_MATERIAL_LIST, CB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  // Same offset of 4 as Initialise, from list position back to material number.
  const INT material = static_cast<INT>(selected) + kMaterialFirst;
  if (material == state.Material) return;
  state.Material = material;
  PageChanged(page);
}

void SensorChosen(HWND page, LabelPageState& state) {
  const LRESULT selected = SendDlgItemMessageA(page, IDC_LABEL_SENSOR_LIST, CB_GETCURSEL, 0, 0);
  if (selected < 0) return;
  state.PageKinds = static_cast<INT>(selected);
  SensorScaleRule(page, state);
  // Gap sensing presets a 3 mm gap (0.118 when inches are shown); every other sensor sets it to 0.
  // Example: choosing Gap with inches gives 300.00448.
  const double gap = state.PageKinds == kSensorGap ? (state.Unit == 1 ? kGapInchSetting : kGapMillimetreSetting) : 0.0;
  if (gap == state.PageGapDlg) return;
  state.PageGapDlg = gap;
  TextsRefresh(page, state);
  PageChanged(page);
}

void CheckBoxClick(HWND page, int control, INT* value) {
  // Reads the button after the click, so the stored 0 or 1 follows the box.
  const INT checked = IsDlgButtonChecked(page, control) == BST_CHECKED ? 1 : 0;
  if (checked == *value) return;
  *value = checked;
  PageChanged(page);
}

// The Manage labels dialog, then the Size list rebuilt from the forms it leaves.
void LabelsManage(HWND page, DlgSheetData* data) {
  LabelPageState& state = State(data);
  // The USER position, or no selection, gives an empty current name.
  const BOOL listed = state.CurSelForm >= 0 && static_cast<DWORD>(state.CurSelForm) < state.FormCount;
  const char* current = listed ? state.FormList[state.CurSelForm].pName : "";
  FendraLog("ManageForm: %d == %d", state.CurSelForm, static_cast<int>(state.FormCount));
  FendraLog("ManageForm: Current Name %s", current);
  ManageLabelsParams params = {};
  params.host = data;
  // No position is preselected. The dialog's name and unit are read back after it returns.
  params.selected = -1;
  lstrcpynA(params.name, current, sizeof params.name);
  params.unit = state.Unit;
  const INT_PTR result = ManageLabelsRun(page, &params);

  // The old list is freed and the spooler read again, so the Size list shows the forms as they are
  // after the dialog.
  LabelFormListFree(state.FormList);
  state.FormList = LabelFormListBuild(data->hPrinter, data->BuiltinForms, data->MaxPaperSize, TRUE, &state.FormCount);
  SizeListFill(page, state);
  INT selection = 0;
  // The dialog's name is looked up only after OK. With several equal names the last one wins; no
  // match, or any other result, selects position 0.
  if (result == IDOK) {
    for (DWORD i = 0; i < state.FormCount; ++i) {
      if (strcmp(state.FormList[i].pName, params.name) == 0) selection = static_cast<INT>(i);
    }
  }
  const INT old = state.CurSelForm;
  SendDlgItemMessageA(page, IDC_LABEL_SIZE_LIST, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  // Only an empty form list gets here. The page is applied and FormSizeTake is skipped, so the
  // label's size stays as it was.
  if (static_cast<DWORD>(selection) >= state.FormCount) {
    FendraLog("SelForm Init %d >= %d", selection, static_cast<int>(state.FormCount));
    PageApply(page, data, state.hPage, &state.Applied, FALSE);
  }
  state.CurSelForm = selection;
  if (static_cast<DWORD>(selection) < state.FormCount) FormSizeTake(state);
  // A unit chosen in the dialog is adopted and the radio buttons follow it; otherwise a different
  // selection alone marks the page changed.
  if (params.unit != state.Unit) {
    state.Unit = params.unit;
    Check(page, IDC_LABEL_MM, state.Unit == 0);
    Check(page, IDC_LABEL_INCHES, state.Unit == 1);
    PageChanged(page);
  } else if (state.CurSelForm != old) {
    PageChanged(page);
  }
  MarginLimitsRecompute(state);
  TextsRefresh(page, state);
}

BOOL Command(HWND page, DlgSheetData* data, int control, int code) {
  LabelPageState& state = State(data);
  switch (control) {
    case IDC_LABEL_MM:
    case IDC_LABEL_INCHES:
      if (code == BN_CLICKED) UnitClick(page, state, control == IDC_LABEL_INCHES ? 1 : 0);
      return TRUE;
    case IDC_LABEL_LANDSCAPE:
    case IDC_LABEL_PORTRAIT:
      if (code != BN_CLICKED) return TRUE;
      PageChanged(page);
      state.Orientation = control == IDC_LABEL_PORTRAIT ? 1 : 0;
      return TRUE;
    case IDC_LABEL_ORIGINAL:
      if (code == BN_CLICKED) ScaleClick(page, state, 0);
      return TRUE;
    case IDC_LABEL_CUSTOM:
      if (code == BN_CLICKED) ScaleClick(page, state, 1);
      return TRUE;
    case IDC_LABEL_FIT:
      if (code == BN_CLICKED) ScaleClick(page, state, 2);
      return TRUE;
    case IDC_LABEL_SIZE_LIST:
      if (code == CBN_SELCHANGE) SizeChosen(page, data);
      return TRUE;
    case IDC_LABEL_MATERIAL_LIST:
      if (code == CBN_SELCHANGE) MaterialChosen(page, state);
      return TRUE;
    case IDC_LABEL_SENSOR_LIST:
      if (code == CBN_SELCHANGE) SensorChosen(page, state);
      return TRUE;
    case IDC_LABEL_MIRROR:
      if (code == BN_CLICKED) CheckBoxClick(page, control, &state.Mirror);
      return TRUE;
    case IDC_LABEL_ROTATE:
      if (code == BN_CLICKED) CheckBoxClick(page, control, &state.Img_180);
      return TRUE;
    case IDC_LABEL_PERCENT:
      // EN_KILLFOCUS checks the full 50..100 range. EN_CHANGE is handled only while the field has
      // the focus, so only typing reaches PercentTyped.
      if (code == EN_KILLFOCUS) PercentLeave(page, state);
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, IDC_LABEL_PERCENT)) PercentTyped(page, state);
      return TRUE;
    case IDC_LABEL_MANAGE:
      if (code == BN_CLICKED) LabelsManage(page, data);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR Notify(HWND page, DlgSheetData* data, const NMHDR* header) {
  FendraLog("Notify :%d\n", static_cast<int>(header->code));
  LabelPageState& state = State(data);
  switch (header->code) {
    case PSN_APPLY:
      // A custom percentage that was typed but not checked goes through PercentLeave first, so a
      // value outside 50..100 is replaced before the apply.
      if (state.ScaleMode == kScaleCustom && !PercentChecked(page, state)) PercentLeave(page, state);
      return PageApplyAnswer(page, data, state.hPage, &state.Applied, TRUE);
    case PSN_KILLACTIVE: return TRUE;
    case UDN_DELTAPOS:
      // Returns FALSE so the arrow control still moves; PercentArrow keeps the stored percentage
      // within 50..100.
      if (header->idFrom == IDC_LABEL_PERCENT_ARROWS) PercentArrow(page, state, reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK LabelPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG brings the sheet data in lParam. Every later message finds it through
  // PageSheetData and is ignored when there is none.
  if (message == WM_INITDIALOG) {
    Initialise(page, lParam);
    return TRUE;
  }
  DlgSheetData* data = PageSheetData(page);
  if (data == NULL) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Messages raised while the page fills its own controls are not handled.
      if (State(data).Updating) return FALSE;
      return Command(page, data, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
      if (State(data).Updating) return FALSE;
      return Notify(page, data, reinterpret_cast<const NMHDR*>(lParam));
    case WM_DESTROY:
      // The list is released and the state emptied, so nothing afterwards reads the freed block.
      LabelFormListFree(State(data).FormList);
      State(data).FormList = NULL;
      State(data).FormCount = 0;
      return FALSE;
    default: return FALSE;
  }
}
