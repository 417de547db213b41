// The exported property sheet calls.
#include <cstring>

#include "window/message_dispatch.h"
#include "window/property_sheet.h"
#include "window/property_sheet_page.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

constexpr DWORD kOldestHeaderSize = 72;  // the header up to pfnCallback

template <typename Header>
INT_PTR Run(const Header* header, bool unicode) {
  if (!header || header->dwSize < kOldestHeaderSize || (header->dwFlags & PSH_MODELESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  SheetSpec spec;
  spec.flags = header->dwFlags;
  spec.owner = header->hwndParent;
  spec.instance = header->hInstance;
  spec.unicode = unicode;
  if (IS_INTRESOURCE(header->pszCaption)) {
    const WCHAR* text = nullptr;
    const int length = header->pszCaption ? LoadStringW(header->hInstance, LOWORD(reinterpret_cast<ULONG_PTR>(header->pszCaption)), reinterpret_cast<LPWSTR>(&text), 0) : 0;
    if (length > 0 && text) spec.caption.assign(text, static_cast<size_t>(length));
  } else if (unicode) {
    spec.caption = reinterpret_cast<const char16_t*>(header->pszCaption);
  } else {
    spec.caption = TextFromAnsi(reinterpret_cast<const char*>(header->pszCaption));
  }
  if (header->dwFlags & PSH_PROPSHEETPAGE) {
    // Descriptions follow one another, each as long as its own dwSize.
    const auto* at = reinterpret_cast<const BYTE*>(header->ppsp);
    for (UINT i = 0; at && i < header->nPages; ++i) {
      DWORD size;
      std::memcpy(&size, at, sizeof size);
      if (HPROPSHEETPAGE page = SheetPageCreate(at, unicode)) spec.pages.push_back(page);
      at += size;
    }
  } else {
    for (UINT i = 0; header->phpage && i < header->nPages; ++i) spec.pages.push_back(header->phpage[i]);
  }
  if (header->dwFlags & PSH_USECALLBACK) spec.callback = header->pfnCallback;
  if (!(header->dwFlags & PSH_USEPSTARTPAGE)) spec.startPage = header->nStartPage;
  return SheetRun(spec).result;
}

}  // namespace

extern "C" {

KELO_IMPORT HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer) {
  return SheetPageCreate(constPropSheetPagePointer, false);
}

KELO_IMPORT HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  return SheetPageCreate(constPropSheetPagePointer, true);
}

KELO_IMPORT BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page) { return SheetPageDestroy(page); }

KELO_IMPORT INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header) { return Run(header, false); }
KELO_IMPORT INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) { return Run(header, true); }

}  // extern "C"
