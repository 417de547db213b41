/*
 * Shows a printer's document or device property sheet by running the spooler call on a window
 * thread of its own, and lets the caller work the sheet from outside. Open opens the printer
 * handle and, for the document sheet, checks that the driver's record size matches
 * DocumentSettings. It then starts the thread on SheetCall and polls until a visible window of
 * that thread waits for input. The page helpers read and switch tabs through the sheet's tab
 * control. Close presses OK or Cancel and keeps the call's return value in result_, which the
 * destructor checks before it cancels a sheet still shown.
 */
#include "property_sheet_session.h"

#include <chrono>
#include <thread>

#include "wide_text.h"

namespace kelo::cli {
namespace {

// Bounds both the wait for the sheet to appear and the wait for it to close, and is also handed to
// the scripted user in the constructor.
constexpr auto kSheetBound = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(10);

// State passed to MatchThreadWindow through EnumWindows' LPARAM; callers brace-initialise it, so
// found starts null and except defaults to no window.
struct ThreadWindowSearch {
  DWORD thread;
  HWND found;
  HWND except = nullptr;
};

// Returns TRUE to keep enumerating past windows that are the excluded one, hidden, or owned by
// another thread, and FALSE to stop at the first match.
BOOL CALLBACK MatchThreadWindow(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<ThreadWindowSearch*>(lParam);
  if (hwnd == search->except || !IsWindowVisible(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != search->thread) return TRUE;
  search->found = hwnd;
  return FALSE;
}

std::string CallName(SheetKind kind) { return kind == SheetKind::kDocument ? "DocumentPropertiesW" : "PrinterProperties"; }

}  // namespace

PropertySheetSession::PropertySheetSession(SheetKind kind, std::u16string printerName)
    : kind_(kind), printerName_(std::move(printerName)), user_(std::chrono::duration_cast<std::chrono::milliseconds>(kSheetBound)) {}

// Close runs only when a sheet was found and the call has not yet returned; a sheet that never
// appeared has nothing to press.
PropertySheetSession::~PropertySheetSession() {
  if (ui_ && !result_ && sheet_) {
    bool confirmed = false;
    std::string ignored;
    Close(false, &confirmed, &ignored);
  }
  ui_.reset();  // ends a call still running with WM_QUIT
  if (printer_) ClosePrinter(printer_);
}

// Runs on the window thread, and records that thread's id first so that SheetFind and ModalDialog
// can match its windows; GetLastError is read right after the call, before anything else can
// change it.
INT_PTR PropertySheetSession::SheetCall() {
  uiThread_ = GetCurrentThreadId();
  INT_PTR result = 0;
  if (kind_ == SheetKind::kDocument) {
    // DM_IN_PROMPT shows the sheet and DM_OUT_BUFFER writes the confirmed settings into
    // record_.dmPublic; a negative result is reported as a failure by Close.
    result = DocumentPropertiesW(nullptr, printer_, printerName_.data(), &record_.dmPublic, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
  } else {
    // PrinterProperties tells only whether the sheet was confirmed.
    result = PrinterProperties(nullptr, printer_) ? IDOK : IDCANCEL;
  }
  callError_ = GetLastError();
  return result;
}

HWND PropertySheetSession::SheetFind() const {
  ThreadWindowSearch search{uiThread_, nullptr};
  // uiThread_ stays 0 until SheetCall starts on the new thread, so a search before then finds
  // nothing.
  if (search.thread == 0) return nullptr;
  EnumWindows(MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
  // A window counts as the sheet only once WaitIdle reports that its thread waits for input, so
  // presses are not sent to a sheet still being built.
  return search.found && user_.WaitIdle(search.found) ? search.found : nullptr;
}

HWND PropertySheetSession::ModalDialog() const {
  if (!sheet_ || IsWindowEnabled(sheet_)) return nullptr;  // a modal dialog disables its owner
  // Excluding sheet_ makes the first other visible window of the same thread the dialog.
  ThreadWindowSearch search{uiThread_, nullptr, sheet_};
  EnumWindows(MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.found && user_.WaitIdle(search.found) ? search.found : nullptr;
}

bool PropertySheetSession::Open(std::string* error) {
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(printerName_.data(), &printer_, &access)) {
    printer_ = nullptr;
    *error = "cannot open the printer " + Utf8FromWide(printerName_.c_str()) + ": " + SpoolErrorText(GetLastError());
    return false;
  }
  if (kind_ == SheetKind::kDocument) {
    // The sheet edits a record of the driver's size: the RZ-T300's, or nothing to show.
    const LONG size = DocumentPropertiesW(nullptr, printer_, printerName_.data(), nullptr, nullptr, 0);
    // A negative size with ERROR_PROC_NOT_FOUND is reported as a driver without a property-sheet
    // library rather than as a general failure.
    if (size < 0 && GetLastError() == ERROR_PROC_NOT_FOUND) {
      *error = "the driver of " + Utf8FromWide(printerName_.c_str()) + " has no printer interface library (DrvDocumentPropertySheets)";
      return false;
    }
    // Any size other than sizeof(DocumentSettings) is refused, because SheetCall lets the driver
    // write into record_, which has exactly that size.
    if (size != static_cast<LONG>(sizeof(DocumentSettings))) {
      *error = "the driver of " + Utf8FromWide(printerName_.c_str()) +
               (size < 0 ? " gives no settings record: " + SpoolErrorText(GetLastError())
                         : " makes settings records of " + std::to_string(size) + " bytes, not the RZ-T300's " +
                               std::to_string(sizeof(DocumentSettings)));
      return false;
    }
  }
  // The thread starts only after every check has passed, so failed opens leave ui_ null and the
  // destructor only closes the printer.
  ui_ = std::make_unique<kelo::testing::WindowThread>([this] { return SheetCall(); });
  const auto deadline = std::chrono::steady_clock::now() + kSheetBound;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND found = SheetFind()) {
      sheet_ = found;
      return true;
    }
    // Wait returns a value only once SheetCall has returned; a return before any sheet was found
    // means the call ended without showing one.
    if ((result_ = ui_->Wait(kPoll))) {
      *error = CallName(kind_) + " showed no sheet (" + SpoolErrorText(callError_) + ")";
      return false;
    }
  }
  *error = CallName(kind_) + " showed no sheet within " + std::to_string(kSheetBound.count()) + " s";
  return false;
}

int PropertySheetSession::PageCount() const {
  // A null tab control (no sheet, or no tabs) yields 0 pages.
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0));
  return tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

int PropertySheetSession::CurrentPageIndex() const {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0));
  return tab ? static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) : -1;
}

std::string PropertySheetSession::PageTitle(int index) const {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0));
  WCHAR title[256] = {};
  TCITEMW item{TCIF_TEXT, 0, 0, title, 256, 0, 0};
  if (!tab || !SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return {};
  return Utf8FromWide(title);
}

HWND PropertySheetSession::PageShow(int index) {
  if (index < 0 || index >= PageCount()) return nullptr;
  // The index is read again after the click, because a page may refuse to be left; in that case
  // the result is null.
  if (CurrentPageIndex() != index) user_.SelectTab(sheet_, index);
  return CurrentPageIndex() == index ? user_.CurrentPage(sheet_) : nullptr;
}

bool PropertySheetSession::Close(bool confirm, bool* confirmed, std::string* error) {
  bool refused = false;
  // result_ already set means the call has returned, so no button is pressed and only its result
  // is examined.
  if (!result_) {
    user_.Press(sheet_, confirm ? kelo::testing::SheetButton::kOk : kelo::testing::SheetButton::kCancel);
    // A sheet still shown once its thread waits for input again was kept open by a page.
    if (confirm && user_.WaitIdle(sheet_) && IsWindowVisible(sheet_)) {
      refused = true;
      user_.Press(sheet_, kelo::testing::SheetButton::kCancel);
    }
    // Waits up to kSheetBound for SheetCall to return after the button press.
    result_ = ui_->Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kSheetBound));
  }
  if (!result_) {
    *error = "the sheet did not close within " + std::to_string(kSheetBound.count()) + " s";
    return false;
  }
  if (*result_ < 0) {
    *error = CallName(kind_) + " failed: " + SpoolErrorText(callError_);
    return false;
  }
  // Checked after the call's result, so a refused OK is reported as an error even though the
  // Cancel that followed made the call return normally.
  if (refused) {
    *error = "a page refused OK, so the sheet was cancelled";
    return false;
  }
  *confirmed = *result_ == IDOK;
  return true;
}

}  // namespace kelo::cli
