// A printer's property sheet opened in this process as a program opens it: the document
// sheet through DocumentPropertiesW (DM_IN_PROMPT), the device sheet through
// PrinterProperties. The call runs on a user-interface thread of its own while the caller
// plays the person at the screen with the scripted user.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "scripted_user.h"
#include "settings/document_settings.h"
#include "win32.h"
#include "window_thread.h"

namespace kelo::cli {

enum class SheetKind { kDocument, kDevice };

class PropertySheetSession {
 public:
  PropertySheetSession(SheetKind kind, std::u16string printerName);
  // A sheet still shown is cancelled.
  ~PropertySheetSession();
  PropertySheetSession(const PropertySheetSession&) = delete;
  PropertySheetSession& operator=(const PropertySheetSession&) = delete;

  // Opens the printer and shows the sheet; false with `error` when the printer cannot be
  // opened or the sheet did not appear.
  bool Open(std::string* error);

  HWND sheet() const { return sheet_; }
  // A modal dialog a page opened over the sheet (such as Manage labels), once it waits for
  // input; null when none is open.
  HWND ModalDialog() const;
  const kelo::testing::ScriptedUser& user() const { return user_; }
  int PageCount() const;
  int CurrentPageIndex() const;
  // The title on page `index`'s tab (in the sheet's language), UTF-8; "" when there is none.
  std::string PageTitle(int index) const;
  // Shows page `index` (from 0) by a click on its tab; its window, or null.
  HWND PageShow(int index);

  // Presses OK (`confirm`) or Cancel and waits until the call returned; false with `error`
  // when the call failed or did not return, or a page refused OK (the sheet is then
  // cancelled). *confirmed tells whether it reported OK.
  bool Close(bool confirm, bool* confirmed, std::string* error);

  HANDLE printer() const { return printer_; }
  // The document sheet's output record, complete once Close confirmed it.
  const DocumentSettings& record() const { return record_; }

 private:
  INT_PTR SheetCall();
  // The top-level window of the sheet's thread once it waits for input; null before.
  HWND SheetFind() const;

  SheetKind kind_;
  std::u16string printerName_;
  HANDLE printer_ = nullptr;
  DocumentSettings record_{};
  DWORD callError_ = 0;
  std::atomic<DWORD> uiThread_{0};
  kelo::testing::ScriptedUser user_;
  std::unique_ptr<kelo::testing::WindowThread> ui_;
  std::optional<INT_PTR> result_;
  HWND sheet_ = nullptr;
};

}  // namespace kelo::cli
