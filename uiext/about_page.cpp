// The About page: the product, its version, the notices and the product picture.
#include <stdio.h>

#include "keloext_ids.h"
#include "language_module.h"
#include "page_procedures.h"
#include "page_protocol.h"
#include "picture_loading.h"

namespace {

constexpr size_t kTextBytes = 256;
constexpr char kVersion[] = "1.21";
// The maker's legal notice is the library's own text, the same in every language.
constexpr char kLegalNotice[] = "Provided as is, without warranty of any kind.";

void Initialise(HWND page, LPARAM lParam) {
  char text[kTextBytes];
  getStrFromID(text, 214);
  SetDlgItemTextA(page, IDC_ABOUT_PRODUCT, text);
  getStrFromID(text, 215);
  char version[kTextBytes + sizeof kVersion + 1];
  snprintf(version, sizeof version, "%s %s", text, kVersion);
  SetDlgItemTextA(page, IDC_ABOUT_VERSION, version);
  SetDlgItemTextA(page, IDC_ABOUT_NOTICE, kLegalNotice);
  getStrFromID(text, 217);
  SetDlgItemTextA(page, IDC_ABOUT_RIGHTS, text);
  PageSheetDataStore(page, lParam);
  LoadPagePicture(page, GetDlgItem(page, IDC_ABOUT_PICTURE), "Load Image Start...2");
}

}  // namespace

INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(page, lParam); return TRUE;
    case WM_NOTIFY: return PlainPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), &DlgSheetData::AboutPage);
    default: return FALSE;
  }
}
