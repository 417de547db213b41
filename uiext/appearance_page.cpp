// The Appearance page (template 102): print quality, colour or monochrome, brightness,
// contrast and the colour balance, with the sample picture before and after the change. The
// After picture follows every slider movement; its arithmetic is colour_preview.cpp's.
#include <stdio.h>

#include "colour_preview.h"
#include "fendra_log.h"
#include "keloext_ids.h"
#include "language_module.h"
#include "page_procedures.h"
#include "page_protocol.h"
#include "picture_loading.h"

namespace {

constexpr size_t kTextBytes = 256;
constexpr int kSliderCount = 5;
// The sliders run from -100 to 100. The thumb-track path in SliderScroll relies on these values
// fitting a signed 16-bit word.
constexpr int kSliderLowest = -100;
constexpr int kSliderHighest = 100;
constexpr int kSliderTick = 20;
// The range's two 16-bit halves, the lowest one's bits as they are.
constexpr LPARAM kSliderRange = static_cast<LPARAM>(static_cast<WORD>(kSliderLowest) | (static_cast<DWORD>(kSliderHighest) << 16));
// TBM_SETTICFREQ with 10 draws a tick every 10 positions, 21 ticks over the range.
constexpr int kSliderTickFrequency = 10;
// PictureControlPlace gives both picture controls this fixed 240 by 160 size.
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 160;

// Control and text-number pairs that PageTextsSet writes into the page at set-up.
constexpr PageText kTexts[] = {
    {IDC_APPEARANCE_COLOR, 131},           {IDC_APPEARANCE_MONOCHROME, 132},    {IDC_APPEARANCE_COLOR_GROUP, 133},
    {IDC_APPEARANCE_BRIGHTNESS_TEXT, 134}, {IDC_APPEARANCE_CONTRAST_TEXT, 135}, {IDC_APPEARANCE_RED_TEXT, 136},
    {IDC_APPEARANCE_GREEN_TEXT, 137},      {IDC_APPEARANCE_BLUE_TEXT, 138},     {IDC_APPEARANCE_BEFORE_GROUP, 139},
    {IDC_APPEARANCE_AFTER_GROUP, 140},     {IDC_APPEARANCE_DEFAULT, 141},       {IDC_APPEARANCE_QUALITY_GROUP, 142},
    {IDC_APPEARANCE_GENERAL_GROUP, 143},   {IDC_APPEARANCE_BALANCE_GROUP, 144},
};

// Sliders 1001..1005 and their value texts, in the order of the values in the page state.
constexpr int kSliders[kSliderCount] = {IDC_APPEARANCE_RED, IDC_APPEARANCE_GREEN, IDC_APPEARANCE_BLUE, IDC_APPEARANCE_BRIGHTNESS,
                                        IDC_APPEARANCE_CONTRAST};
// Index i means the same value in kSliders, kValueTexts and SliderValue; the three orders must
// stay together.
constexpr int kValueTexts[kSliderCount] = {IDC_APPEARANCE_RED_VALUE, IDC_APPEARANCE_GREEN_VALUE, IDC_APPEARANCE_BLUE_VALUE,
                                           IDC_APPEARANCE_BRIGHTNESS_VALUE, IDC_APPEARANCE_CONTRAST_VALUE};

// The controls whose images Release detaches and deletes.
constexpr int kPictures[] = {IDC_APPEARANCE_BEFORE, IDC_APPEARANCE_AFTER};

// Shared by every page of this module and rebuilt by each Initialise. rangeLimit points 256 bytes
// into it, so indices -256 to 511 are valid.
BYTE rangeTable[kRangeLimitBytes];
const BYTE* rangeLimit = NULL;

AppearancePageState& State(DlgSheetData* data) { return data->AppearancePage; }

// index must be 0 to 4; the order is red, green, blue, brightness, contrast, as in kSliders.
INT* SliderValue(AppearancePageState& state, int index) {
  INT* values[kSliderCount] = {&state.ColorR, &state.ColorG, &state.ColorB, &state.Bright, &state.Contrast};
  return values[index];
}

void ValueTextShow(HWND page, int index, INT value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetDlgItemTextA(page, kValueTexts[index], text);
}

void ControlsShow(HWND page, AppearancePageState& state) {
  // Exactly one of the two buttons is checked: any non-zero Mono means monochrome.
  CheckDlgButton(page, IDC_APPEARANCE_COLOR, state.Mono ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(page, IDC_APPEARANCE_MONOCHROME, state.Mono ? BST_CHECKED : BST_UNCHECKED);
  // QualityIdx is the combo position: 0 to 3 for texts 145 to 148.
  SendDlgItemMessageA(page, IDC_APPEARANCE_QUALITY_LIST, CB_SETCURSEL, static_cast<WPARAM>(state.QualityIdx), 0);
  for (int i = 0; i < kSliderCount; ++i) {
    // TRUE redraws the slider at once; the value text beside it is refreshed from the same value.
    SendDlgItemMessageA(page, kSliders[i], TBM_SETPOS, TRUE, *SliderValue(state, i));
    ValueTextShow(page, i, *SliderValue(state, i));
  }
}

// A screen bitmap of the state's pixel rows (`pixels`: the source or the working rows).
HBITMAP PixelsBitmap(const AppearancePageState& state, const BYTE* pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  // A positive height declares bottom-up rows, which matches the bottom-up copy that
  // PreviewPixelsLoad always makes.
  info.bmiHeader.biWidth = static_cast<LONG>(state.PictureWidth);
  info.bmiHeader.biHeight = static_cast<LONG>(state.PictureHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(NULL);
  // NULL when no screen DC is available. Otherwise the caller owns the bitmap and must delete it.
  HBITMAP bitmap = screen != NULL ? CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels, &info, DIB_RGB_COLORS) : NULL;
  if (screen != NULL) ReleaseDC(NULL, screen);
  return bitmap;
}

// Shows `bitmap` zoomed by the page's width in a picture control; the control's old image goes.
void PictureShow(HWND page, int control, HBITMAP bitmap, const AppearancePageState& state) {
  // A bitmap that failed to build leaves the control's current image in place.
  if (bitmap == NULL) return;
  RECT pageRect = {};
  GetWindowRect(page, &pageRect);
  const SIZE source = {static_cast<LONG>(state.PictureWidth), static_cast<LONG>(state.PictureHeight)};
  // The control gets a stretched copy sized from the page's width; the unstretched bitmap stays
  // with the state.
  HBITMAP zoomed = ScreenBitmapStretched(bitmap, source, PictureZoomedSize(pageRect.right - pageRect.left, source));
  if (zoomed == NULL) return;
  auto previous =
      reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(page, control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(zoomed)));
  // STM_SETIMAGE returns the image the control held, which is the page's to delete; without this,
  // each slider move would leave one bitmap behind.
  if (previous != NULL) DeleteObject(previous);
}

void RenderPreview(HWND page, AppearancePageState& state, BOOL force) {
  // Without a loaded picture there is nothing to render, so a failed load leaves both pictures
  // empty.
  if (state.SourcePixels == NULL) return;
  PreviewRender(&state, rangeLimit, force);
  // The previous After bitmap is deleted before it is replaced, so the state holds only one at a
  // time.
  if (state.hAfter != NULL) DeleteObject(state.hAfter);
  state.hAfter = PixelsBitmap(state, state.WorkingPixels);
  PictureShow(page, IDC_APPEARANCE_AFTER, state.hAfter, state);
}

// Keeps the control's top-left corner and sets its size. The corner is turned into page client
// coordinates because SetWindowPos on a child takes its parent's coordinates.
void PictureControlPlace(HWND page, int control) {
  HWND picture = GetDlgItem(page, control);
  RECT rect = {};
  GetWindowRect(picture, &rect);
  POINT corner = {rect.left, rect.top};
  ScreenToClient(page, &corner);
  SetWindowPos(picture, NULL, corner.x, corner.y, kPictureWidth, kPictureHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Initialise(HWND page, LPARAM lParam) {
  char text[kTextBytes];
  PageTextsSet(page, kTexts);
  // The lookup must exist before RenderPreview runs below.
  rangeLimit = RangeLimitBuild(rangeTable);
  DlgSheetData* data = PageSheetDataStore(page, lParam);
  // Without sheet data the page shows its texts, but its controls keep their template values.
  if (data == NULL) return;
  AppearancePageState& state = State(data);
  // Texts 145 to 148 are added in this order, so list positions 0 to 3 match QualityIdx.
  for (UINT number = 145; number <= 148; ++number) {
    getStrFromID(text, number);
    SendDlgItemMessageA(page, IDC_APPEARANCE_QUALITY_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  for (int slider : kSliders) {
    // FALSE skips the redraw here; ControlsShow sets the positions and redraws afterwards.
    SendDlgItemMessageA(page, slider, TBM_SETRANGE, FALSE, kSliderRange);
    SendDlgItemMessageA(page, slider, TBM_SETTIC, 0, kSliderTick);
    SendDlgItemMessageA(page, slider, TBM_SETTICFREQ, kSliderTickFrequency, 0);
  }
  ControlsShow(page, state);
  PictureControlPlace(page, IDC_APPEARANCE_BEFORE);
  PictureControlPlace(page, IDC_APPEARANCE_AFTER);
  // If the built-in picture fails to load, the page works without pictures, and every later
  // RenderPreview returns at once.
  if (!PreviewPixelsLoad(&state, kPreviewPicture, kPreviewPictureBytes)) return;
  state.hBefore = PixelsBitmap(state, state.SourcePixels);
  PictureShow(page, IDC_APPEARANCE_BEFORE, state.hBefore, state);
  // force makes the first render compute the balance and conversion even though nothing has moved
  // yet.
  RenderPreview(page, state, TRUE);
}

void MonoClick(HWND page, AppearancePageState& state, INT mono) {
  const INT old = state.Mono;
  state.Mono = mono;
  // Clicking the button that is already checked still renders, but it does not mark the sheet
  // changed.
  RenderPreview(page, state, FALSE);
  if (old != mono) PageChanged(page);
}

void QualityChosen(HWND page, AppearancePageState& state) {
  const LRESULT selected = SendDlgItemMessageA(page, IDC_APPEARANCE_QUALITY_LIST, CB_GETCURSEL, 0, 0);
  // CB_ERR (-1) when nothing is selected, or the same choice made again, changes nothing.
  if (selected < 0 || selected == state.QualityIdx) return;
  state.QualityIdx = static_cast<INT>(selected);
  PageChanged(page);
}

void DefaultClick(HWND page, AppearancePageState& state) {
  // Default zeroes all five sliders, monochrome and quality, and marks the page changed even when
  // they were already zero.
  for (int i = 0; i < kSliderCount; ++i) *SliderValue(state, i) = 0;
  state.Mono = 0;
  state.QualityIdx = 0;
  ControlsShow(page, state);
  RenderPreview(page, state, FALSE);
  PageChanged(page);
}

// Page-up, page-down and the thumb's track move a value; the arrow keys and the rest do not.
void SliderScroll(HWND page, AppearancePageState& state, WPARAM wParam, HWND slider) {
  const int code = LOWORD(wParam);
  // The arrow keys, line moves and the end of a drag are ignored, so their positions reach the
  // state only through a later page or track move.
  if (code != TB_PAGEUP && code != TB_PAGEDOWN && code != TB_THUMBTRACK) return;
  const int id = GetDlgCtrlID(slider);
  int index = 0;
  while (index < kSliderCount && kSliders[index] != id) ++index;
  // A scroll from a control outside kSliders is ignored.
  if (index == kSliderCount) return;
  // The track position arrives as an unsigned 16-bit word, and SHORT restores its sign: -20
  // arrives as 65516 and becomes -20 again.
  const INT value = code == TB_THUMBTRACK ? static_cast<SHORT>(HIWORD(wParam)) : static_cast<INT>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  *SliderValue(state, index) = value;
  ValueTextShow(page, index, value);
  RenderPreview(page, state, FALSE);
  PageChanged(page);
}

// A listed control answers TRUE even for notification codes it does not act on; other controls
// answer FALSE.
BOOL Command(HWND page, AppearancePageState& state, int control, int code) {
  switch (control) {
    case IDC_APPEARANCE_COLOR:
      if (code == BN_CLICKED) MonoClick(page, state, 0);
      return TRUE;
    case IDC_APPEARANCE_MONOCHROME:
      if (code == BN_CLICKED) MonoClick(page, state, 1);
      return TRUE;
    case IDC_APPEARANCE_QUALITY_LIST:
      if (code == CBN_SELCHANGE) QualityChosen(page, state);
      return TRUE;
    case IDC_APPEARANCE_DEFAULT:
      if (code == BN_CLICKED) DefaultClick(page, state);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR Notify(HWND page, DlgSheetData* data, const NMHDR* header) {
  // Notifications other than apply are only logged and left to default handling.
  if (header->code != PSN_APPLY) {
    FendraLog("Msg:Notify %08x\n", static_cast<unsigned>(header->code));
    FendraLog("Msg:Notify id:%d %08x\n", static_cast<int>(header->idFrom), static_cast<unsigned>(header->code));
    return FALSE;
  }
  AppearancePageState& state = State(data);
  // Apply goes through the shared PageApplyAnswer with this page's handle and its Applied flag.
  return PageApplyAnswer(page, data, state.hPage, &state.Applied, TRUE);
}

// The images the controls show are the page's to delete; the buffers go with the page.
void Release(HWND page, AppearancePageState& state) {
  for (int control : kPictures) {
    // Setting a null image hands back the stretched copy the control held, which is deleted here.
    auto image = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(page, control, STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (image != NULL) DeleteObject(image);
  }
  // The unstretched bitmaps are the state's own and are cleared, so a second release finds nothing
  // to delete.
  if (state.hBefore != NULL) DeleteObject(state.hBefore);
  if (state.hAfter != NULL) DeleteObject(state.hAfter);
  state.hBefore = NULL;
  state.hAfter = NULL;
  PreviewPixelsRelease(&state);
}

}  // namespace

INT_PTR CALLBACK AppearancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG stores the sheet data that every later message reads. Messages before it, or on
  // a page without data, get FALSE.
  if (message == WM_INITDIALOG) {
    Initialise(page, lParam);
    return TRUE;
  }
  DlgSheetData* data = PageSheetData(page);
  if (data == NULL) return FALSE;
  switch (message) {
    case WM_COMMAND: return Command(page, State(data), LOWORD(wParam), HIWORD(wParam));
    // For a slider, WM_HSCROLL's lParam is the slider's own window.
    case WM_HSCROLL: SliderScroll(page, State(data), wParam, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_NOTIFY: return Notify(page, data, reinterpret_cast<const NMHDR*>(lParam));
    // FALSE lets default destroy handling go on after the page's images and buffers are freed.
    case WM_DESTROY: Release(page, State(data)); return FALSE;
    default: return FALSE;
  }
}
