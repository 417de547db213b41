// What the dialog manager keeps for a dialog window, and the dialog calls shared by the
// dialog functions, property sheets and message boxes.
#pragma once

#include <string>

#include "window/dialog_template.h"
#include "window/window_object.h"

namespace kelo::platform::window {

class DialogState : public ControlState {
 public:
  DialogUnits units{8, 16};
  std::u16string fontName;
  WORD pointSize = 0;
  WORD defaultId = 0;        // set by DM_SETDEFID; 0 means the default push button of the template
  HWND lastFocus = nullptr;  // the control to give the focus back to when the dialog gets it
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // the owner a modal dialog disabled and gives back
};

// The dialog state of a dialog window; null for other windows.
DialogState* DialogStateOf(HWND hwnd);

// Creates a dialog and its controls from a template and sends WM_INITDIALOG. For a
// top-level dialog `parent` is the owner.
HWND DialogCreate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC procedure, LPARAM param, bool unicode,
                  WORD templateId);

// Runs a modal dialog: disables its owner, runs a message loop until EndDialog, gives the
// owner back and destroys the dialog. Returns the EndDialog result, or -1 when the dialog
// could not be created.
INT_PTR DialogRunModal(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure, LPARAM param, bool unicode,
                       WORD templateId);

// The dialog's default procedure (DefDlgProc) in the given character set.
LRESULT DialogDefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode);

// The dialog manager's keyboard handling (IsDialogMessage).
bool DialogHandleMessage(HWND dialog, MSG& message);

// Gives a control the focus as the dialog manager does: an edit gets its text selected.
void DialogFocusControl(HWND control);

// The next control that takes the focus by Tab, through nested control dialogs (pages).
HWND DialogNextTabItem(HWND dialog, HWND control, bool previous);
HWND DialogNextGroupItem(HWND dialog, HWND control, bool previous);

}  // namespace kelo::platform::window
