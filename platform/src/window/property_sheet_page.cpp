/*
 * Builds property sheet pages from a caller's PROPSHEETPAGE description and keeps them in the
 * handle table, whose handle is the HPROPSHEETPAGE handed out. Creation copies the description,
 * resolves its dialog template (from memory, from a resource by wide name or number, or by an ANSI
 * name converted first) and its title. SheetPageFind turns a handle back into the page.
 * SheetPageDestroy tells the page's callback PSPCB_RELEASE before removing the page from the
 * table. Callback hands the page's own callback the copy, not the caller's structure.
 */
#include "window/property_sheet_page.h"

#include <climits>
#include <cstring>

#include "kernel/handle_table.h"
#include "window/dialog_resource.h"
#include "window/message_dispatch.h"

namespace kelo::platform::window {
namespace {

// A string of the description that may be a resource number instead.
std::u16string TextOrResource(HINSTANCE instance, const void* text, bool unicode) {
  // A null text gives an empty string rather than being taken for resource number 0.
  if (!text) return {};
  if (IS_INTRESOURCE(text)) {
    const WCHAR* resource = nullptr;
    const int length = LoadStringW(instance, LOWORD(reinterpret_cast<ULONG_PTR>(text)), reinterpret_cast<LPWSTR>(&resource), 0);
    return length > 0 && resource ? std::u16string(resource, static_cast<size_t>(length)) : std::u16string();
  }
  return unicode ? std::u16string(static_cast<const char16_t*>(text)) : TextFromAnsi(static_cast<const char*>(text));
}

}  // namespace

SheetPage::~SheetPage() = default;

UINT SheetPage::Callback(HWND hwnd, UINT message) {
  PROPSHEETPAGEW& page = Description();
  // A page without a callback answers 1, so it is never refused at PSPCB_CREATE.
  if (!(page.dwFlags & PSP_USECALLBACK) || !page.pfnCallback) return 1;
  return page.pfnCallback(hwnd, message, &page);
}

HPROPSHEETPAGE SheetPageCreate(const void* description, bool unicode) {
  if (!description) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD size;
  std::memcpy(&size, description, sizeof size);
  if (size < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_shared<SheetPage>();
  page->unicode = unicode;
  // The copy is at least a full PROPSHEETPAGEW and zero-filled past the caller's size, so
  // Description() can read every field of a shorter, older description; a V1-sized one reads 0 in
  // all later fields.
  page->description.assign(std::max<size_t>(size, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(page->description.data(), description, size);
  PROPSHEETPAGEW& copy = page->Description();
  if (copy.dwFlags & PSP_DLGINDIRECT) {
    // An in-memory template is parsed with no length bound.
    page->dialogTemplate = DialogTemplateParse(copy.pResource, SIZE_MAX);
  } else if (unicode) {
    page->dialogTemplate = DialogTemplateFromResource(copy.hInstance, copy.pszTemplate);
    if (IS_INTRESOURCE(copy.pszTemplate)) page->templateId = LOWORD(reinterpret_cast<ULONG_PTR>(copy.pszTemplate));
  } else {
    // An ANSI name is converted before lookup; a resource number passes through and is also kept
    // in templateId.
    const ResourceName name = ResourceNameFromAnsi(reinterpret_cast<LPCSTR>(copy.pszTemplate));
    page->dialogTemplate = DialogTemplateFromResource(copy.hInstance, name.name);
    if (IS_INTRESOURCE(copy.pszTemplate)) page->templateId = LOWORD(reinterpret_cast<ULONG_PTR>(copy.pszTemplate));
  }
  // Without a template no handle is made, and the copied description is dropped with the page.
  if (!page->dialogTemplate) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Without PSP_USETITLE the title is the dialog template's own caption.
  page->title = (copy.dwFlags & PSP_USETITLE) ? TextOrResource(copy.hInstance, copy.pszTitle, unicode) : page->dialogTemplate->title;
  return reinterpret_cast<HPROPSHEETPAGE>(HandleTableInsert(page));
}

std::shared_ptr<SheetPage> SheetPageFind(HPROPSHEETPAGE page) {
  return std::dynamic_pointer_cast<SheetPage>(HandleTableGet(reinterpret_cast<HANDLE>(page)));
}

bool SheetPageDestroy(HPROPSHEETPAGE page) {
  auto found = SheetPageFind(page);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // The release callback runs while the page is still in the table, before it is removed.
  found->Callback(nullptr, PSPCB_RELEASE);
  HandleTableRemove(reinterpret_cast<HANDLE>(page));
  return true;
}

}  // namespace kelo::platform::window
