// The common property-sheet service: CommonPropertySheetUIW drives a sheet function through
// INIT, GET_INFO_HEADER, the sheet (whose pages report their results through the service
// function, each report reaching the sheet function as SET_RESULT) and DESTROY. Reached as
// "compstui.dll", which the stand-in itself provides.
#include <memory>
#include <vector>

#include "kernel/handle_table.h"
#include "win32/compstui.h"
#include "window/property_sheet.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// The sheet group behind hComPropSheet.
class ComPropSheet : public KernelObject {
 public:
  // The caller's sheet function, called for every reason with the shared info record below.
  PFNPROPSHEETUI function = nullptr;
  // One record handed to each call of the sheet function; only Reason changes between calls.
  PROPSHEETUI_INFO info{};
  // Every page added through the service, in order; the group destroys them all when it ends,
  // pages the caller added by handle included.
  std::vector<HPROPSHEETPAGE> pages;
};

LONG_PTR CALLBACK ComPropSheetService(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  // A handle of another kind fails the cast like an unknown one, so both give
  // ERROR_INVALID_HANDLE.
  auto sheet = std::dynamic_pointer_cast<ComPropSheet>(HandleTableGet(hComPropSheet));
  if (!sheet) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW:
    case CPSFUNC_ADD_PROPSHEETPAGEA: {
      HPROPSHEETPAGE page = function == CPSFUNC_ADD_PROPSHEETPAGEW ? CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1))
                                                                   : CreatePropertySheetPageA(reinterpret_cast<LPCPROPSHEETPAGEA>(lParam1));
      if (!page) return 0;
      sheet->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      // From here the page is destroyed with the group's other pages at the end.
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      if (!page) return 0;
      sheet->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_SET_RESULT: {
      // A page (or the group itself) reports its result to the sheet function that added it.
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), static_cast<LRESULT>(lParam2)};
      sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
      // The sheet function's return value is ignored; the report always counts as delivered.
      sheet->function(&sheet->info, reinterpret_cast<LPARAM>(&result));
      return 1;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

std::u16string TitleOf(const PROPSHEETUI_INFO_HEADER& header) {
  if (!header.pTitle) return {};
  if (IS_INTRESOURCE(header.pTitle)) {
    const WCHAR* text = nullptr;
    // A buffer size of 0 makes LoadStringW store a read-only pointer to the resource text and
    // return its length; that text need not end in a null, hence the explicit length.
    const int length = LoadStringW(header.hInst, LOWORD(reinterpret_cast<ULONG_PTR>(header.pTitle)), reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
  }
  return header.pTitle;
}

}  // namespace

extern "C" {

KELO_IMPORT LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  // Set first so that every failure path leaves the caller a cancel.
  if (pResult) *pResult = CPSUI_CANCEL;
  if (!pfnPropSheetUI) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  auto sheet = std::make_shared<ComPropSheet>();
  sheet->function = pfnPropSheetUI;
  // Registered before INIT so the sheet function can already add pages through the service during
  // INIT.
  HANDLE handle = HandleTableInsert(sheet);
  PROPSHEETUI_INFO& info = sheet->info;
  info.cbSize = sizeof(PROPSHEETUI_INFO);
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Flags = PSUIINFO_UNICODE;
  info.hComPropSheet = handle;
  info.pfnComPropSheet = ComPropSheetService;
  info.lParamInit = lParam;

  // Every exit runs DESTROY, even after a failed INIT, then frees the pages and the handle;
  // destroyParam is TRUE only after the sheet ran, 0 on each failure.
  auto finish = [&](LONG result, LPARAM destroyParam) {
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    pfnPropSheetUI(&info, destroyParam);
    for (HPROPSHEETPAGE page : sheet->pages) DestroyPropertySheetPage(page);
    HandleTableRemove(handle);
    return result;
  };

  info.Reason = PROPSHEETUI_REASON_INIT;
  if (pfnPropSheetUI(&info, lParam) <= 0) return finish(ERR_CPSUI_GETLASTERROR, 0);

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = hWndOwner;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  // A sheet function that added no page makes the whole call fail, and no sheet is shown.
  if (pfnPropSheetUI(&info, reinterpret_cast<LPARAM>(&header)) <= 0 || sheet->pages.empty()) return finish(ERR_CPSUI_GETLASTERROR, 0);

  SheetRequest request;
  request.flags = ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) | ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
  // The header's parent wins; if the sheet function cleared it, the caller's owner is used.
  request.owner = header.hWndParent ? header.hWndParent : hWndOwner;
  request.instance = header.hInst;
  request.caption = TitleOf(header);
  request.pages = sheet->pages;
  // finish destroys the pages, so SheetRun must leave them alone.
  request.ownsPages = false;
  const SheetOutcome outcome = SheetRun(request);
  if (outcome.result < 0) return finish(ERR_CPSUI_GETLASTERROR, 0);
  // pResult gets CPSUI_OK only when the sheet was confirmed, and the call returns the same value.
  const LONG result = outcome.confirmed ? CPSUI_OK : CPSUI_CANCEL;
  if (pResult) *pResult = static_cast<DWORD>(result);
  return finish(result, TRUE);
}

}  // extern "C"
