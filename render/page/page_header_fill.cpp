/*
 * Copies the device's settings into a page header after PageHeaderInit has sized it for the
 * orientation.
 */
#include "page/page_header_fill.h"

namespace {

// The printer reads a cut mode of 0 as "not set"; the driver sends "disabled" as 4.
constexpr LONG kCutModeDisabled = 4;

}  // namespace

BOOL PageHeaderFill(const DocumentSettings* settings, LONG pageWidth, LONG pageLength, PageHeader* header) {
  const DEVMODEW* dm = &settings->dmPublic;
  const KeloprnExtT* ext = &settings->ext;
  const BOOL portrait = dm->dmOrientation == DMORIENT_PORTRAIT;
  // Any orientation other than portrait counts as landscape, so the sides are swapped for it.
  if (!PageHeaderInit(header, portrait ? pageWidth : pageLength, portrait ? pageLength : pageWidth)) return FALSE;
  header->Copies = dm->dmCopies;
  // DEVMODE's preset quality codes are negative, so they go out positive: -4 is sent as 4.
  header->Quality = -dm->dmPrintQuality;
  header->CutPos = static_cast<LONG>(ext->CutPos);
  header->CutMode = ext->CutMode == 0 ? kCutModeDisabled : static_cast<LONG>(ext->CutMode);
  header->cutPages = static_cast<LONG>(ext->cutPages);
  header->PageKinds = static_cast<LONG>(ext->PageKinds);
  header->MediaType = static_cast<LONG>(dm->dmMediaType);
  header->Reserved = 0;
  header->ScaleMode = static_cast<LONG>(ext->ScaleMode);
  return TRUE;
}
