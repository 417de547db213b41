/*
 * Converts between the document settings record and the state of the Label, Appearance and Layout
 * pages. Dm2Dlg reads all three through InRange, which keeps a value inside the page's range and
 * otherwise logs it and takes the default. Dlg2Dm writes back only the pages whose Applied flag is
 * set, then clears the margins. Several fields change units or offsets on the way: the page gap is
 * kept in tenths in the record, the media type is one above the material, and the print quality is
 * four below the quality index.
 */
#include "settings_mapping.h"

#include <string.h>

#include "fendra_log.h"

namespace {

// The pages' defaults: those of a new printer's record.
constexpr INT kDefaultMaterial = 4;
constexpr INT kDefaultCutPages = 1;
constexpr INT kDefaultCutMode = 1;
constexpr INT kDefaultCopies = 1;

// The material indices the Label page accepts; the record's media type is one higher.
constexpr INT kMaterialFirst = 4;
constexpr INT kMaterialLast = 10;
// The custom scale range; a stored percentage outside it opens as 100.
constexpr INT kScaleCustomLowest = 50;
constexpr INT kScaleCustomHighest = 100;
constexpr INT kBalanceLimit = 100;
constexpr INT kQualityLast = 3;
constexpr INT kCopiesHighest = 999;
constexpr INT kCutPagesHighest = 100;

// Stored ScaleMode values taken as modes; every other stored value is read as a custom percentage,
// and the page marks it with mode 1.
constexpr DWORD kScaleOriginal = 0;
constexpr DWORD kScaleFitToPaper = 2;
constexpr INT kPageScaleCustom = 1;
// Seven INT fields are copied as one block starting at ColorR, so the page state and the record
// must both hold them next to each other and in the same order.
constexpr size_t kAppearanceBlockBytes = 7 * sizeof(INT);
// dmFormName holds 32 WCHARs, so lstrcpynW copies at most 31 characters and the terminator.
constexpr int kFormNameUnits = 32;

// The value when it lies in lowest..highest, else the page's default, logged.
INT InRange(const char* name, LONG value, INT lowest, INT highest, INT fallback) {
  // For example, Unit 3 against 0..1 is logged and opens as 0.
  if (value >= lowest && value <= highest) return static_cast<INT>(value);
  FendraLog("Dm2Dlg %s %d is outside %d..%d, %d taken\n", name, static_cast<int>(value), lowest, highest, fallback);
  return fallback;
}

void LabelFromRecord(LabelPageState* page, const DocumentSettings* record) {
  const KeloprnExtT& ext = record->ext;
  page->Unit = InRange("Unit", static_cast<LONG>(ext.Unit), 0, 1, 0);
  page->Mirror = InRange("Mirror", static_cast<LONG>(ext.Mirror), 0, 1, 0);
  page->Img_180 = InRange("Img_180", static_cast<LONG>(ext.Img_180), 0, 1, 0);
  page->PageKinds = InRange("PageKinds", static_cast<LONG>(ext.PageKinds), 0, 2, 0);
  FendraLog("Dm2Dlg Mirror %d Img 180 %d", page->Mirror, page->Img_180);
  // The record keeps the gap in tenths, so 25 opens as 2.5.
  page->PageGapDlg = ext.PageGap / 10.0;
  for (int i = 0; i < 4; ++i) page->Margin[i] = static_cast<double>(ext.Margin[i]);
  // Page orientation 0 means landscape; any other record orientation opens as 1.
  page->Orientation = record->dmPublic.dmOrientation == DMORIENT_LANDSCAPE ? 0 : 1;
  if (ext.ScaleMode == kScaleOriginal || ext.ScaleMode == kScaleFitToPaper) {
    page->ScaleMode = static_cast<INT>(ext.ScaleMode);
    page->ScalePercent = 100;
  } else {
    const INT scale = static_cast<INT>(ext.ScaleMode);
    page->ScaleMode = kPageScaleCustom;
    FendraLog("Paper.Scale is %d \n", scale);
    page->ScalePercent = scale;
    if (scale < kScaleCustomLowest || scale > kScaleCustomHighest) {
      FendraLog("Paper.Scale is Over range %d \n", scale);
      page->ScalePercent = 100;
    }
  }
  // The material is the media type minus one: dmMediaType 6 gives 5, which lies inside 4..10,
  // while dmMediaType 1 gives 0, which is logged and opens as 4.
  page->Material =
      InRange("Material", static_cast<LONG>(record->dmPublic.dmMediaType) - 1, kMaterialFirst, kMaterialLast, kDefaultMaterial);
}

void AppearanceFromRecord(AppearancePageState* page, const DocumentSettings* record) {
  // The block also copies Mono and QualityIdx, but both are overwritten below from dmPublic; only
  // the five balances are range-checked.
  memcpy(&page->ColorR, &record->ext.ColorR, kAppearanceBlockBytes);
  INT* balances[] = {&page->ColorR, &page->ColorG, &page->ColorB, &page->Bright, &page->Contrast};
  const char* names[] = {"ColorR", "ColorG", "ColorB", "Bright", "Contrast"};
  for (int i = 0; i < 5; ++i) *balances[i] = InRange(names[i], *balances[i], -kBalanceLimit, kBalanceLimit, 0);
  page->Mono = record->dmPublic.dmColor == DMCOLOR_MONOCHROME ? 1 : 0;
  // dmPrintQuality is read as a signed SHORT: -4 gives 0, -2 gives 2 and -1 gives 3, while a
  // positive value such as 300 gives 304 and opens as 0.
  page->QualityIdx = InRange("QualityIdx", static_cast<SHORT>(record->dmPublic.dmPrintQuality) + 4, 0, kQualityLast, 0);
}

void LayoutFromRecord(LayoutPageState* page, const DocumentSettings* record) {
  const KeloprnExtT& ext = record->ext;
  page->CutPos = InRange("CutPos", static_cast<LONG>(ext.CutPos), 0, 2, 0);
  page->cutPages = InRange("cutPages", static_cast<LONG>(ext.cutPages), 1, kCutPagesHighest, kDefaultCutPages);
  page->CutMode = InRange("CutMode", static_cast<LONG>(ext.CutMode), 0, 2, kDefaultCutMode);
  page->CmsMode = InRange("CmsMode", static_cast<LONG>(ext.CmsMode), 0, 2, 0);
  memcpy(page->CmsProfile, ext.CmsProfile, sizeof page->CmsProfile);
  // The whole fixed buffer is copied, and the last byte is then forced to a terminator in case the
  // record's copy has none.
  page->CmsProfile[sizeof page->CmsProfile - 1] = '\0';
  page->Copies = InRange("Copies", static_cast<SHORT>(record->dmPublic.dmCopies), 1, kCopiesHighest, kDefaultCopies);
}

void PaperToRecord(const LabelPageState* page, DocumentSettings* record) {
  // CurSelForm must index an existing FormList entry; -1 or any index past FormCount counts as the
  // custom form.
  const BOOL listed = page->CurSelForm >= 0 && static_cast<DWORD>(page->CurSelForm) < page->FormCount && page->FormList != NULL;
  if (!listed) return;  // "USER": the paper fields stay
  const FORM_INFO_1A& form = page->FormList[page->CurSelForm];
  DEVMODEW& dm = record->dmPublic;
  // Form codes count up from SETTINGS_FIRST_FORM_CODE, so list index 2 is written as that code
  // plus 2.
  dm.dmPaperSize = static_cast<SHORT>(SETTINGS_FIRST_FORM_CODE + page->CurSelForm);
  // FORM_INFO_1 sizes are in thousandths of a millimetre and dmPaperLength is in tenths, so adding
  // 50 before dividing by 100 rounds the value: 101600 gives 1016.
  dm.dmPaperLength = static_cast<SHORT>((form.Size.cy + 50) / 100);
  dm.dmPaperWidth = static_cast<SHORT>((form.Size.cx + 50) / 100);
  WCHAR name[256] = {};
  // A missing name, or one that fails to convert, leaves an empty form name.
  if (form.pName == NULL || MultiByteToWideChar(CP_ACP, 0, form.pName, -1, name, 256) <= 0) name[0] = 0;
  lstrcpynW(dm.dmFormName, name, kFormNameUnits);
  dm.dmFields |= DM_FORMNAME;
}

void LabelToRecord(const LabelPageState* page, DocumentSettings* record) {
  KeloprnExtT& ext = record->ext;
  ext.Unit = static_cast<DWORD>(page->Unit);
  ext.Mirror = static_cast<DWORD>(page->Mirror);
  ext.Img_180 = static_cast<DWORD>(page->Img_180);
  ext.PageKinds = static_cast<DWORD>(page->PageKinds);
  // The reverse of the read, 2.5 gives 25; the double is truncated, so 2.57 also gives 25.
  ext.PageGap = static_cast<DWORD>(static_cast<long long>(page->PageGapDlg * 10));
  int margins[4];
  for (int i = 0; i < 4; ++i) {
    // Margins are truncated to whole numbers on their way into the record.
    margins[i] = static_cast<int>(page->Margin[i]);
    ext.Margin[i] = static_cast<DWORD>(margins[i]);
  }
  FendraLog("Margin %d %d %d %d", margins[0], margins[1], margins[2], margins[3]);
  FendraLog("Marginf %.3f %.3f %.3f %.3f ", page->Margin[0], page->Margin[1], page->Margin[2], page->Margin[3]);
  record->dmPublic.dmOrientation = page->Orientation == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // A custom scale writes its percentage, sign-extended through SHORT, into ScaleMode; any other
  // page mode writes the mode number itself.
  ext.ScaleMode = page->ScaleMode == kPageScaleCustom ? static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(page->ScalePercent)))
                                                      : static_cast<DWORD>(page->ScaleMode);
  // The reverse of the read: material 5 is stored as media type 6.
  record->dmPublic.dmMediaType = static_cast<DWORD>(page->Material + 1);
  FendraLog("Scale = %d : KeloExt->ScaleMode %d \n", static_cast<int>(record->dmPublic.dmScale), static_cast<int>(ext.ScaleMode));
  // Runs after the label fields. Without a listed form it returns early, and the paper size,
  // length, width and form name keep their earlier values.
  PaperToRecord(page, record);
}

void AppearanceToRecord(const AppearancePageState* page, DocumentSettings* record) {
  memcpy(&record->ext.ColorR, &page->ColorR, kAppearanceBlockBytes);
  record->dmPublic.dmColor = page->Mono ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  // The reverse of the read: quality index 3 is stored as -1.
  record->dmPublic.dmPrintQuality = static_cast<SHORT>(page->QualityIdx - 4);
}

void LayoutToRecord(const LayoutPageState* page, DocumentSettings* record) {
  KeloprnExtT& ext = record->ext;
  ext.CutPos = static_cast<DWORD>(page->CutPos);
  ext.cutPages = static_cast<DWORD>(page->cutPages);
  ext.CutMode = static_cast<DWORD>(page->CutMode);
  ext.CmsMode = static_cast<DWORD>(page->CmsMode);
  memcpy(ext.CmsProfile, page->CmsProfile, sizeof ext.CmsProfile);
  record->dmPublic.dmCopies = static_cast<SHORT>(page->Copies);
}

}  // namespace

// Reads all three pages whether or not they are applied, and leaves their Applied flags untouched.
void Dm2Dlg(DlgSheetData* data, const DocumentSettings* record) {
  LabelFromRecord(&data->LabelPage, record);
  AppearanceFromRecord(&data->AppearancePage, record);
  LayoutFromRecord(&data->LayoutPage, record);
}

void Dlg2Dm(const DlgSheetData* data, DocumentSettings* record) {
  // A page the user has not applied leaves the record's own values for its fields.
  if (data->LabelPage.Applied) LabelToRecord(&data->LabelPage, record);
  if (data->AppearancePage.Applied) AppearanceToRecord(&data->AppearancePage, record);
  if (data->LayoutPage.Applied) LayoutToRecord(&data->LayoutPage, record);
  // Runs after LabelToRecord, so the margins leave as 0 whether or not the Label page was applied.
  for (DWORD& margin : record->ext.Margin) margin = 0;
  FendraLog("Dlg2Dm %.3f -> %d", data->LabelPage.PageGapDlg, static_cast<int>(record->ext.PageGap));
}
