// The scripted user: a person at the headless screen, for tests and samples. It runs on its
// own thread while the windows' thread runs its message loop, finds windows as a person sees
// them, and acts through the input a person's mouse and keyboard give, so the windows see
// the same messages in the same order as on Windows. Every action waits (bounded) until the
// windows' thread has handled it and waits for input again; an action that opens a modal
// window returns once that window waits for input.
//
// What each action sends (all posted to the windows' thread, like input):
//   Click (button, check box, radio button)  WM_LBUTTONDOWN, WM_LBUTTONUP to the control: it
//       takes the focus (WM_KILLFOCUS to the old focus, WM_SETFOCUS to it), an auto check box
//       toggles, an auto radio button checks itself and unchecks its group, then BN_CLICKED.
//       A disabled control ignores it.
//   PickComboItem  the box takes the focus (CBN_SETFOCUS), CBN_DROPDOWN, the item is
//       selected, CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE when the selection changed.
//   Type  a click into the edit (EN_SETFOCUS when it gains the focus), all its text selected
//       (as Ctrl+A), then WM_CHAR per character: each accepted character gives EN_UPDATE and
//       EN_CHANGE; a number edit refuses other characters; the limit gives EN_MAXTEXT.
//   Leave  Tab: the dialog manager moves the focus on (EN_KILLFOCUS from the edit).
//   PressEnter / PressEscape / PressTab  WM_KEYDOWN and WM_KEYUP to the focused window; the
//       dialog manager turns Enter into WM_COMMAND of the default button (IDOK without one),
//       Escape into WM_COMMAND IDCANCEL, Tab into the next tab stop (Shift+Tab the previous).
//   TrackbarLine  a click on the bar for the focus, then the arrow key: TB_LINEDOWN or
//       TB_LINEUP, then TB_ENDTRACK on the key's release (WM_HSCROLL, or WM_VSCROLL).
//   TrackbarPage  a click on the channel: TB_PAGEDOWN or TB_PAGEUP, then TB_ENDTRACK.
//   TrackbarDrag  the thumb dragged: TB_THUMBTRACK for each position passed, then
//       TB_THUMBPOSITION and TB_ENDTRACK at the target.
//   ClickUpDown  UDN_DELTAPOS (the parent may refuse), then the position moves, the buddy
//       shows it, WM_VSCROLL (WM_HSCROLL) SB_THUMBPOSITION, and SB_ENDSCROLL on release.
//   ClickListViewItem  the list takes the focus (NM_SETFOCUS), the item becomes the only one
//       selected and focused (LVN_ITEMCHANGING and LVN_ITEMCHANGED for every item that
//       changes; a click on the empty part deselects all), then NM_CLICK (NM_DBLCLK after it
//       for a double click; NM_RCLICK, NM_RDBLCLK for the right button).
//   SelectTab  a click on a sheet's tab: TCN_SELCHANGING (the sheet asks the page it leaves
//       with PSN_KILLACTIVE), TCN_SELCHANGE (the new page is made if needed, PSN_SETACTIVE).
//   Press(sheet button)  a click on OK, Cancel, Apply, Back, Next or Finish.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "kelo_window_control.h"

namespace kelo::testing {

enum class SheetButton { kOk, kCancel, kApply, kBack, kNext, kFinish };

class ScriptedUser {
 public:
  explicit ScriptedUser(std::chrono::milliseconds bound = std::chrono::seconds(20));

  // Finding windows, as shown on the screen; null when none appeared within the bound.
  HWND WaitForWindow(std::u16string_view title) const;
  HWND WaitForDialog(WORD templateId) const;
  bool WaitForClose(HWND window) const;
  // A control by id or by text anywhere inside a window (nested pages included), shown ones
  // first; null when there is none.
  HWND Find(HWND window, int id) const;
  HWND FindByText(HWND window, std::u16string_view text) const;
  // A sheet's own button, and the page it shows.
  HWND SheetButtonOf(HWND sheet, SheetButton button) const;
  HWND CurrentPage(HWND sheet) const;

  std::u16string Text(HWND window) const;
  bool Enabled(HWND window) const;
  bool Shown(HWND window) const;

  void Click(HWND control) const;
  void PickComboItem(HWND combo, int item) const;
  void Type(HWND edit, std::u16string_view text) const;
  void Leave(HWND edit) const;
  void PressEnter(HWND window) const;
  void PressEscape(HWND window) const;
  void PressTab(HWND window, bool shift = false) const;
  void TrackbarLine(HWND trackbar, bool forward) const;
  void TrackbarPage(HWND trackbar, bool forward) const;
  void TrackbarDrag(HWND trackbar, int position) const;
  void ClickUpDown(HWND updown, bool up) const;
  void ClickListViewItem(HWND listview, int item, int kind = 0) const;
  void SelectTab(HWND sheet, int tab) const;
  void Press(HWND sheet, SheetButton button) const;

  // Answers for the next message box and file dialog (a path, or nothing to cancel).
  void AnswerNextMessageBox(int answer) const;
  void AnswerNextFileDialog(std::optional<std::u16string> path) const;

  // Draws the window as it is shown into a PNG file at a host path.
  bool TakePicture(HWND window, const std::string& hostPngPath) const;

  // Waits until the window's thread has handled all input and waits for more.
  bool WaitIdle(HWND window) const;

 private:
  void PressKey(HWND window, WPARAM key, bool shift) const;
  HWND FocusOf(HWND window) const;
  DWORD BoundMs() const { return static_cast<DWORD>(bound_.count()); }

  std::chrono::milliseconds bound_;
};

}  // namespace kelo::testing
