// The document sheet of the machine's printer open on settings files a test chose, the first
// page showing, with ways to read and drive its controls on the window's thread and a count of
// the sheet's PSM_CHANGED messages.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "keloext_fixture.h"
#include "kelo_window_control.h"
#include "settings/settings_files.h"

namespace kelo::testing {

// Counts the sheet's PSM_CHANGED messages: the window's procedure is wrapped on its thread.
inline WNDPROC sheetProcedure = nullptr;
inline int changedCount = 0;

inline LRESULT CALLBACK ChangeCounter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++changedCount;
  return CallWindowProcW(sheetProcedure, window, message, wParam, lParam);
}

struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};

class DocumentSheetTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
    ASSERT_NO_FATAL_FAILURE(Install());
    KeloPlatformResetAnswers();
    changedCount = 0;
  }

  void TearDown() override {
    KeloPlatformResetAnswers();
    KeloextTest::TearDown();
  }

  // What the settings files hold when the sheet opens: a 100 x 100 mm label, portrait, gap
  // sensing, best quality, unless a test says otherwise.
  static DocumentSettings Files() {
    DocumentSettings files{};
    files.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    files.dmPublic.dmPaperSize = 0x4001;
    files.dmPublic.dmPaperWidth = 1000;
    files.dmPublic.dmPaperLength = 1000;
    files.dmPublic.dmPrintQuality = -4;
    files.ext.PageKinds = 1;
    files.ext.cutPages = 1;
    files.ext.CutMode = 1;
    return files;
  }

  // Opens the document sheet on settings files from `files`, with `input` as the caller's
  // record when one is given (copies come from it); the Label page shows first.
  void Open(const DocumentSettings& files, const DocumentSettings* input = nullptr) {
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
    output_ = DocumentSettings{};
    if (input != nullptr) input_ = *input;
    const DWORD mode = DM_OUT_BUFFER | DM_IN_PROMPT | (input != nullptr ? DM_IN_BUFFER : 0);
    header_ = DOCUMENTPROPERTYHEADER{
        sizeof header_, 0,   printer_, const_cast<LPWSTR>(kPrinterName), input != nullptr ? &input_.dmPublic : nullptr, &output_.dmPublic,
        sizeof output_, mode};
    sheet_ = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header_);
    ASSERT_NE(sheet_, nullptr);
    ASSERT_TRUE(KeloPlatformRunOnWindowThread(
        sheet_,
        [](void* sheet) {
          sheetProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(static_cast<HWND>(sheet), GWLP_WNDPROC));
          SetWindowLongPtrW(static_cast<HWND>(sheet), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChangeCounter));
        },
        sheet_, 5000));
  }

  void Confirm() {
    user_.Press(sheet_, SheetButton::kOk);
    ASSERT_EQ(ui_->Wait(), CPSUI_OK);
  }

  HWND Control(int id) const { return user_.Find(sheet_, id); }
  std::u16string Text(int id) const { return user_.Text(Control(id)); }

  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    SentMessage sent{Control(id), message, wParam, lParam, 0};
    EXPECT_TRUE(KeloPlatformRunOnWindowThread(
        sent.window,
        [](void* context) {
          auto* call = static_cast<SentMessage*>(context);
          call->result = SendMessageW(call->window, call->message, call->wParam, call->lParam);
        },
        &sent, 5000));
    return sent.result;
  }

  bool Enabled(int id) const { return user_.Enabled(Control(id)); }
  bool Checked(int id) const { return Send(id, BM_GETCHECK) == BST_CHECKED; }

  // The texts of the message boxes shown so far.
  static std::vector<std::u16string> MessageBoxTexts() {
    std::vector<std::u16string> texts;
    KeloMessageBoxRecord record;
    for (size_t i = 0; KeloPlatformMessageBoxAt(i, &record); ++i) {
      EXPECT_EQ(std::u16string(record.title), u"RZ-T300");
      texts.push_back(record.text);
    }
    return texts;
  }

  DocumentSettings output_{};
  DocumentSettings input_{};
  DOCUMENTPROPERTYHEADER header_{};
  HWND sheet_ = nullptr;
};

}  // namespace kelo::testing
