// Loads the printer interface side as an application that opens the printer's settings does:
// keloui.dll, which loads keloext.dll, which binds keloremon.dll; then calls the extension's
// sheet functions with a host service of its own and reads the resource modules. Wine has no
// language module in its system folder, so the pages take the built-in texts.
//   interface_check FOLDER   (the folder of the built deliverables)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check_report.h"
#include "module_exports.h"
#include "sheet/dlg_sheet_data.h"

namespace {

using kelo::wincheck::Check;

// One page the extension asked the host to add: its dialog template number and its title.
struct AddedPage {
  WORD templateId;
  std::string title;
};

// HostService fills this in call order, and it is cleared between the document sheet and the
// device sheet.
std::vector<AddedPage> addedPages;

// The host callback handed to the extension. It records only add-page requests and returns a
// nonzero number per page: 0x100 for the first page, 0x101 for the second. Any other function gets
// 0.
LONG_PTR CALLBACK HostService(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
  if (function != CPSFUNC_ADD_PROPSHEETPAGEA) return 0;
  const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam1);
  // pszTemplate carries a resource number inside the pointer, so its low word is the template id.
  addedPages.push_back({static_cast<WORD>(reinterpret_cast<ULONG_PTR>(page->pszTemplate)), page->pszTitle});
  return static_cast<LONG_PTR>(0xFF + addedPages.size());
}

// Builds the info block the extension reads. UserData carries the sheet data, and hComPropSheet is
// a fixed value that HostService never reads.
PROPSHEETUI_INFO SheetInfo(WORD reason, DlgSheetData* data) {
  PROPSHEETUI_INFO info = {};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = reason;
  info.hComPropSheet = reinterpret_cast<HANDLE>(0x5EE7);
  info.pfnComPropSheet = HostService;
  info.UserData = reinterpret_cast<ULONG_PTR>(data);
  return info;
}

// True only for the same pages, with the same ids and titles, in the same order.
bool PagesAre(const std::vector<AddedPage>& expected) {
  if (addedPages.size() != expected.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (addedPages[i].templateId != expected[i].templateId || addedPages[i].title != expected[i].title) return false;
  }
  return true;
}

void SheetFunctionsCheck(HMODULE extension) {
  auto document = kelo::wincheck::ExportFind<PFNPROPSHEETUI>(extension, "KeloGetPrnExt");
  auto device = kelo::wincheck::ExportFind<PFNPROPSHEETUI>(extension, "KeloGetPrn");
  if (document == NULL || device == NULL) return;
  // Both functions are first called with no info block: the document function must answer 0 and
  // the device function E_FAIL.
  Check(document(NULL, 0) == 0, "KeloGetPrnExt without a record returns 0");
  Check(device(NULL, 0) == static_cast<LONG>(E_FAIL), "KeloGetPrn without a record returns E_FAIL");

  // Static, so both start zeroed.
  static DlgSheetData data;
  static DocumentSettings record;
  PROPSHEETUI_INFO_HEADER header = {};
  // The header request comes before initialisation, so no page has been added yet.
  PROPSHEETUI_INFO info = SheetInfo(PROPSHEETUI_REASON_GET_INFO_HEADER, &data);
  Check(document(&info, reinterpret_cast<LPARAM>(&header)) == 1 && info.Result == 1, "the document header is filled");
  Check(header.Flags == 6 && header.hInst == extension, "the document header's flags are 6 and its instance keloext");
  Check(header.pTitle != NULL && std::wcscmp(reinterpret_cast<const wchar_t*>(header.pTitle), L"RZ-T300") == 0,
        "the header's title is \"RZ-T300\"");

  // The pages read these record values on init: a copy count of 2 must reach the layout page, and
  // a quality of -4 must select quality index 0.
  record.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
  record.dmPublic.dmCopies = 2;
  record.dmPublic.dmPrintQuality = -4;
  record.dmPublic.dmMediaType = 5;
  data.dmOutput = &record;
  info = SheetInfo(PROPSHEETUI_REASON_INIT, &data);
  Check(document(&info, 0) == 1 && info.Result == 1, "the document sheet initialises");
  Check(PagesAre({{101, "Label"}, {102, "Appearance"}, {103, "Layout"}, {105, "Status"}, {104, "About"}}),
        "the document sheet adds Label, Appearance, Layout, Status and About");
  Check(data.LayoutPage.Copies == 2 && data.AppearancePage.QualityIdx == 0, "the pages open with the record's copies and quality");
  info = SheetInfo(PROPSHEETUI_REASON_DESTROY, &data);
  Check(document(&info, 0) == 1 && info.Result == 1, "the document sheet is destroyed");

  addedPages.clear();
  // Zeroing leaves the data without an output record, so the device sheet initialises without one.
  std::memset(&data, 0, sizeof data);
  info = SheetInfo(PROPSHEETUI_REASON_INIT, &data);
  Check(device(&info, 0) == 1 && info.Result == 1, "the device sheet initialises");
  Check(PagesAre({{105, "Status"}, {104, "About"}}), "the device sheet adds Status and About, titled from keloext's strings");

  // Resource type 5 is RT_DIALOG; each of templates 101 through 105 must be found in keloext.
  for (WORD page = 101; page <= 105; ++page) {
    const std::string what = "keloext holds dialog template " + std::to_string(page);
    Check(FindResourceA(extension, MAKEINTRESOURCEA(page), MAKEINTRESOURCEA(5)) != NULL, what.c_str());
  }
}

// Both resource modules are opened as data files, so none of their code runs.
void ResourceModulesCheck(const char* folder) {
  const std::string german = std::string(folder) + "\\zunaresgr.dll";
  HMODULE texts = LoadLibraryExA(german.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  Check(texts != NULL, "zunaresgr.dll loads as data");
  if (texts != NULL) {
    char text[256] = {};
    // The buffer starts zeroed, so if text 130 is missing the comparison fails instead of reading
    // stray bytes.
    LoadStringA(texts, 130, text, sizeof text);
    Check(std::strcmp(text, "Etikett") == 0, "zunaresgr.dll's text 130 is \"Etikett\"");
    FreeLibrary(texts);
  }
  const std::string picture = std::string(folder) + "\\zunares.dll";
  HMODULE pictures = LoadLibraryExA(picture.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  // Resource type 2 is RT_BITMAP.
  Check(pictures != NULL && FindResourceA(pictures, MAKEINTRESOURCEA(103), MAKEINTRESOURCEA(2)) != NULL, "zunares.dll holds bitmap 103");
  if (pictures != NULL) FreeLibrary(pictures);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: interface_check FOLDER\n");
    return 2;
  }
  // Stands in for the system folder, where the package puts keloext and keloremon.
  SetDllDirectoryA(argv[1]);
  // Loading keloui is what brings in keloext and keloremon, so the GetModuleHandleA checks below
  // find them only if that chain ran.
  HMODULE keloui = kelo::wincheck::DeliverableLoad(argv[1], "keloui.dll");
  if (keloui != NULL) {
    // Fails for each name that is missing and for each exported name outside this list.
    kelo::wincheck::ExportsCheck(keloui, "keloui.dll",
                                 {"DevQueryPrintEx", "DrvDeviceCapabilities", "DrvConvertDevMode", "DrvPrinterEvent",
                                  "DrvDocumentPropertySheets", "DrvDevicePropertySheets", "PrinterProperties"});
  }
  HMODULE extension = GetModuleHandleA("keloext.dll");
  Check(extension != NULL, "keloui loaded keloext.dll");
  Check(GetModuleHandleA("keloremon.dll") != NULL, "keloext bound keloremon.dll");
  if (extension != NULL) {
    kelo::wincheck::ExportsCheck(extension, "keloext.dll", {"KeloGetPrnExt", "KeloGetPrn"});
    SheetFunctionsCheck(extension);
  }
  ResourceModulesCheck(argv[1]);
  // Unloading comes last, after every check that uses keloext's handle.
  if (keloui != NULL) Check(FreeLibrary(keloui) != FALSE, "keloui.dll unloads");
  return kelo::wincheck::CheckReportFinish("interface_check");
}
