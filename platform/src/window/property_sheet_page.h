// A property sheet page as CreatePropertySheetPage makes it: the caller's page description
// copied whole (the page's dialog procedure gets a pointer to the copy), its template and
// title resolved.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/object.h"
#include "win32/prsht.h"
#include "window/dialog_template.h"

namespace kelo::platform::window {

class SheetPage : public KernelObject {
 public:
  ~SheetPage() override;

  bool unicode = true;
  std::vector<BYTE> description;  // the caller's PROPSHEETPAGE, as long as its dwSize says
  PROPSHEETPAGEW& Description() { return *reinterpret_cast<PROPSHEETPAGEW*>(description.data()); }
  std::optional<DialogTemplate> dialogTemplate;
  WORD templateId = 0;
  std::u16string title;

  // Tells the page's callback, when it asked for one: PSPCB_CREATE (whose 0 refuses the page)
  // before its window is made, PSPCB_RELEASE when the page is destroyed.
  UINT Callback(HWND hwnd, UINT message);
};

HPROPSHEETPAGE SheetPageCreate(const void* description, bool unicode);
std::shared_ptr<SheetPage> SheetPageFind(HPROPSHEETPAGE page);
bool SheetPageDestroy(HPROPSHEETPAGE page);

}  // namespace kelo::platform::window
