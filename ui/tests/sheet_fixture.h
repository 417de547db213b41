// keloui's machine with a sheet run through the common property-sheet service on a window
// thread, the scripted user at the screen and the debugger output captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keloui_fixture.h"
#include "scripted_user.h"
#include "window_thread.h"

namespace kelo::testing {

inline constexpr char16_t kSheetTitle[] = u"RZ-T300 Properties";

class SheetTest : public KelouiTest {
 protected:
  typedef LONG(WINAPI* CommonPropertySheetUIWProc)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

  void TearDown() override {
    ui_.reset();
    KelouiTest::TearDown();
  }

  // keloui's two sheet functions, after Load().
  void SheetFunctionsFind() {
    documentSheets_ = Export<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    deviceSheets_ = Export<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
    ASSERT_NE(documentSheets_, nullptr);
    ASSERT_NE(deviceSheets_, nullptr);
  }

  // Opens a sheet of `function` for `header` on a window thread; the sheet's window.
  HWND SheetOpen(PFNPROPSHEETUI function, void* header) {
    ui_ = std::make_unique<WindowThread>([this, function, header] {
      HMODULE compstui = LoadLibraryW(u"compstui.dll");
      auto run =
          reinterpret_cast<CommonPropertySheetUIWProc>(reinterpret_cast<void (*)()>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
      const LONG result = run(nullptr, function, reinterpret_cast<LPARAM>(header), &result_);
      FreeLibrary(compstui);
      return static_cast<INT_PTR>(result);
    });
    return user_.WaitForWindow(kSheetTitle);
  }

  // The captured debugger lines that start with `prefix`, without it.
  std::vector<std::string> CapturedAfter(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& text : capture_.Texts()) {
      if (text.rfind(prefix, 0) == 0) lines.push_back(text.substr(prefix.size()));
    }
    return lines;
  }

  DebugCapture capture_;
  PFN_DrvDocumentPropertySheets documentSheets_ = nullptr;
  PFN_DrvDevicePropertySheets deviceSheets_ = nullptr;
  ScriptedUser user_;
  std::unique_ptr<WindowThread> ui_;
  DWORD result_ = 99;
};

}  // namespace kelo::testing
