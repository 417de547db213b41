// Running a property sheet or wizard: the sheet window with its tabs (or wizard buttons),
// OK, Cancel and Apply, pages made when first shown, and the page notifications.
#pragma once

#include <string>
#include <vector>

#include "win32/prsht.h"

namespace kelo::platform::window {

// The identifiers of the sheet's own controls, as on Windows.
inline constexpr int kSheetTabId = 0x3020;
inline constexpr int kSheetApplyId = 0x3021;
inline constexpr int kSheetBackId = 0x3023;
inline constexpr int kSheetNextId = 0x3024;
inline constexpr int kSheetFinishId = 0x3025;

struct SheetRequest {
  DWORD flags = 0;
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  std::u16string caption;
  std::vector<HPROPSHEETPAGE> pages;
  bool ownsPages = true;  // destroyed with the sheet, as PropertySheet does
  size_t startPage = 0;
  PFNPROPSHEETCALLBACK callback = nullptr;
  bool unicode = true;
};

struct SheetOutcome {
  INT_PTR result;  // PropertySheet's: 1 (or the restart and reboot flags) when changes were saved, else 0
  bool confirmed;  // ended by OK or Finish rather than Cancel
};

// Runs the sheet modally on the calling thread; result -1 when it could not be shown.
SheetOutcome SheetRun(const SheetRequest& request);

}  // namespace kelo::platform::window
