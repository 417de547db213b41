// The common property-sheet service reached as "compstui.dll": the sheet function's reasons
// in order, one SET_RESULT for every result a page reports, OK and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scripted_user.h"
#include "window_test_ids.h"
#include "window_test_support.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

using Events = std::vector<std::string>;
// Type of CommonPropertySheetUIW, which SetUp looks up by name in the loaded library. Its
// arguments are the owner window, the sheet function, the lParam handed on to that function, and
// where the sheet's final result is written.
typedef LONG(WINAPI* CommonPropertySheetUIWProc)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// State shared by both callbacks, which reach it only through the global pointer below. `pages`
// holds the handles returned when the pages are added, indexed by each page's lParam (0 or 1).
struct Service {
  EventLog log;
  PROPSHEETUI_INFO info{};  // the copy the pages report through, as a sheet function keeps it
  LONG_PTR pages[2] = {};
};

// Set in SetUp and cleared in TearDown. Both callbacks dereference it without a check, so they may
// run only while a fixture is alive.
Service* service = nullptr;

INT_PTR CALLBACK ReportingPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam points at the page description given to CPSFUNC_ADD_PROPSHEETPAGEA. Its own lParam,
    // the page index, is kept in DWLP_USER so that PSN_APPLY can find the page's handle.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    return TRUE;
  }
  // On PSN_APPLY the page reports result 1 under its own handle, which is what makes the sheet
  // function receive a SET_RESULT. Only pages whose dialogs were created get PSN_APPLY.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
    const LONG_PTR handle = service->pages[GetWindowLongPtrW(page, DWLP_USER)];
    service->info.pfnComPropSheet(service->info.hComPropSheet, CPSFUNC_SET_RESULT, handle, 1);
    return TRUE;
  }
  return FALSE;
}

LONG CALLBACK SheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  std::string event = "reason " + std::to_string(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      event += " " + std::to_string(lParam) + " " + std::to_string(info->lParamInit);
      // Copied before the pages are added, because their dialog procedures call back through
      // service->info later.
      service->info = *info;
      for (int i = 0; i < 2; ++i) {
        PROPSHEETPAGEA page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = TestModule();
        page.pszTemplate = MAKEINTRESOURCEA(i == 0 ? IDD_PAGE_ONE : IDD_PAGE_TWO);
        page.pszTitle = i == 0 ? "Label" : "Layout";
        page.pfnDlgProc = ReportingPageProc;
        page.lParam = i;
        service->pages[i] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEA, reinterpret_cast<LPARAM>(&page), 0);
      }
      info->Result = 1;
      break;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      // NOAPPLYNOW leaves the sheet without an Apply button. PROPTITLE gives the window the title
      // "RZ-T300 Properties", which SetUp waits for.
      header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
      header->pTitle = const_cast<LPWSTR>(u"RZ-T300");
      header->hInst = TestModule();
      break;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      const int page = reinterpret_cast<LONG_PTR>(result->hSetResult) == service->pages[0] ? 1 : 2;
      event += " page " + std::to_string(page) + " " + std::to_string(result->Result);
      break;
    }
    case PROPSHEETUI_REASON_DESTROY: event += " " + std::to_string(lParam); break;
    default: break;
  }
  service->log.Add(event);
  return 1;
}

class CompstuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global is set before the UI thread starts, since run_ calls the sheet function on that
    // thread straight away.
    service = &service_;
    library_ = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(library_, nullptr);
    run_ = reinterpret_cast<CommonPropertySheetUIWProc>(reinterpret_cast<void*>(GetProcAddress(library_, "CommonPropertySheetUIW")));
    ASSERT_NE(run_, nullptr);
    ui_ = std::make_unique<WindowThread>([this] { return run_(nullptr, SheetFunction, 77, &result_); });
    sheet_ = user_.WaitForWindow(u"RZ-T300 Properties");
    ASSERT_NE(sheet_, nullptr);
  }

  void TearDown() override {
    // Cancels a sheet the test left open. Then it resets the UI thread before freeing the library
    // and clearing the global, because that thread runs library code that calls back into the
    // global.
    if (sheet_ && IsWindow(sheet_)) PostMessageW(sheet_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ui_.reset();
    if (library_) FreeLibrary(library_);
    service = nullptr;
  }

  Service service_;
  HMODULE library_ = nullptr;
  CommonPropertySheetUIWProc run_ = nullptr;
  DWORD result_ = 99;
  ScriptedUser user_;
  std::unique_ptr<WindowThread> ui_;
  HWND sheet_ = nullptr;
};

TEST_F(CompstuiTest, OkReportsEveryAppliedPageThenDestroysWithOk) {
  EXPECT_EQ(user_.SheetButtonOf(sheet_, SheetButton::kApply), nullptr);  // PSUIHDRF_NOAPPLYNOW
  // Showing the second tab creates its dialog, so OK applies both pages. In the log, reasons 0, 1,
  // 3 and 2 are INIT, GET_INFO_HEADER, SET_RESULT and DESTROY.
  user_.SelectTab(sheet_, 1);
  user_.Press(sheet_, SheetButton::kOk);
  EXPECT_EQ(ui_->Wait(), CPSUI_OK);
  EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(service_.log.Take(), (Events{"reason 0 77 77", "reason 1", "reason 3 page 1 1", "reason 3 page 2 1", "reason 2 1"}));
}

TEST_F(CompstuiTest, CancelReportsNoResultAndDestroysWithCancel) {
  user_.Press(sheet_, SheetButton::kCancel);
  EXPECT_EQ(ui_->Wait(), CPSUI_CANCEL);
  EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(service_.log.Take(), (Events{"reason 0 77 77", "reason 1", "reason 2 1"}));
}

TEST_F(CompstuiTest, OnlyPagesThatWereShownAreApplied) {
  // Tab two is never selected, so its dialog is never created and only page 1 reports a result.
  user_.PressEnter(sheet_);  // the default button, OK
  EXPECT_EQ(ui_->Wait(), CPSUI_OK);
  EXPECT_EQ(service_.log.Take(), (Events{"reason 0 77 77", "reason 1", "reason 3 page 1 1", "reason 2 1"}));
}

}  // namespace
}  // namespace kelo::testing
