// The exported property sheet calls.
#include <cstring>

#include "window/message_dispatch.h"
#include "window/property_sheet.h"
#include "window/property_sheet_page.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// A header this long reaches through pfnCallback, the last field Run reads, so a shorter one is
// refused before any field past dwSize is touched.
constexpr DWORD kOldestHeaderSize = 72;  // the header up to pfnCallback

// Shared by the ANSI and wide entry points, whose header layouts match; unicode decides how the
// caption and page descriptions are read.
template <typename Header>
INT_PTR Run(const Header* header, bool unicode) {
  // Only modal sheets can run here, so a PSH_MODELESS request fails with -1 just like a missing or
  // short header.
  if (!header || header->dwSize < kOldestHeaderSize || (header->dwFlags & PSH_MODELESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  SheetRequest request;
  request.flags = header->dwFlags;
  request.owner = header->hwndParent;
  request.instance = header->hInstance;
  request.unicode = unicode;
  // A caption given as a resource number is loaded as wide text whatever the entry point; a null
  // caption also passes IS_INTRESOURCE and leaves the caption empty.
  if (IS_INTRESOURCE(header->pszCaption)) {
    const WCHAR* text = nullptr;
    const int length = header->pszCaption ? LoadStringW(header->hInstance, LOWORD(reinterpret_cast<ULONG_PTR>(header->pszCaption)),
                                                        reinterpret_cast<LPWSTR>(&text), 0)
                                          : 0;
    if (length > 0 && text) request.caption.assign(text, static_cast<size_t>(length));
  } else if (unicode) {
    request.caption = reinterpret_cast<const char16_t*>(header->pszCaption);
  } else {
    request.caption = TextFromAnsi(reinterpret_cast<const char*>(header->pszCaption));
  }
  if (header->dwFlags & PSH_PROPSHEETPAGE) {
    // Descriptions follow one another, each as long as its own dwSize.
    const auto* at = reinterpret_cast<const BYTE*>(header->ppsp);
    for (UINT i = 0; at && i < header->nPages; ++i) {
      DWORD size;
      // The size is copied out because the byte cursor need not be aligned; a page whose creation
      // fails is skipped, but the cursor still advances by its size.
      std::memcpy(&size, at, sizeof size);
      if (HPROPSHEETPAGE page = SheetPageCreate(at, unicode)) request.pages.push_back(page);
      at += size;
    }
  } else {
    for (UINT i = 0; header->phpage && i < header->nPages; ++i) request.pages.push_back(header->phpage[i]);
  }
  if (header->dwFlags & PSH_USECALLBACK) request.callback = header->pfnCallback;
  // With PSH_USEPSTARTPAGE, startPage keeps its default of 0.
  if (!(header->dwFlags & PSH_USEPSTARTPAGE)) request.startPage = header->nStartPage;
  return SheetRun(request).result;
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
