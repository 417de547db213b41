// The exported dialog calls for templates in memory, EndDialog and the dialog manager.
#include <climits>

#include "window/dialog_resource.h"
#include "window/dialog_state.h"
#include "window/message_queue.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// Parses the in-memory template with SIZE_MAX as its size limit. A template that does not parse
// sets ERROR_INVALID_PARAMETER and gives a null handle.
HWND CreateIndirect(HINSTANCE instance, const DLGTEMPLATE* data, HWND parent, DLGPROC procedure, LPARAM param, bool unicode) {
  auto dialogTemplate = DialogTemplateParse(data, SIZE_MAX);
  if (!dialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A popup dialog's owner is resolved through WindowRoot. A child dialog keeps the parent it was
  // given.
  if ((dialogTemplate->style & WS_CHILD) == 0 && parent) parent = WindowRoot(parent);
  return DialogCreate(*dialogTemplate, instance, parent, procedure, param, unicode, 0);
}

// Uses the same parsing as CreateIndirect but runs the dialog modally, with -1 as the failure
// answer. There is no WindowRoot step here because DialogRunModal applies it to every owner.
INT_PTR RunIndirect(HINSTANCE instance, const DLGTEMPLATE* data, HWND owner, DLGPROC procedure, LPARAM param, bool unicode) {
  auto dialogTemplate = DialogTemplateParse(data, SIZE_MAX);
  if (!dialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return DialogRunModal(*dialogTemplate, instance, owner, procedure, param, unicode, 0);
}

// An integer resource id gives its low word, so MAKEINTRESOURCE(101) gives 101. A named template
// gives 0, and the window then records no template id.
WORD TemplateIdOf(LPCWSTR name) { return IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0; }

// Unlike CreateIndirect, this function sets no error code when the template cannot be loaded. The
// caller only gets what DialogTemplateFromResource left.
HWND CreateFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param, bool unicode) {
  auto dialogTemplate = DialogTemplateFromResource(instance, name);
  if (!dialogTemplate) return nullptr;
  if ((dialogTemplate->style & WS_CHILD) == 0 && parent) parent = WindowRoot(parent);
  return DialogCreate(*dialogTemplate, instance, parent, procedure, param, unicode, TemplateIdOf(name));
}

INT_PTR RunFromResource(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param, bool unicode) {
  auto dialogTemplate = DialogTemplateFromResource(instance, name);
  if (!dialogTemplate) return -1;
  return DialogRunModal(*dialogTemplate, instance, owner, procedure, param, unicode, TemplateIdOf(name));
}

}  // namespace

extern "C" {

KELO_IMPORT HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam) {
  return CreateFromResource(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, true);
}

KELO_IMPORT HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam) {
  // The converted name is held in a local, so name.name stays valid for the whole call. The false
  // flag marks the caller and the dialog procedure as ANSI.
  const ResourceName name = ResourceNameFromAnsi(lpTemplateName);
  return CreateFromResource(hInstance, name.name, hWndParent, lpDialogFunc, dwInitParam, false);
}

KELO_IMPORT INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam) {
  return RunFromResource(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, true);
}

KELO_IMPORT INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam) {
  const ResourceName name = ResourceNameFromAnsi(lpTemplateName);
  return RunFromResource(hInstance, name.name, hWndParent, lpDialogFunc, dwInitParam, false);
}

KELO_IMPORT HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                                   LPARAM dwInitParam) {
  return CreateIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, true);
}

KELO_IMPORT HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                                   LPARAM dwInitParam) {
  return CreateIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

KELO_IMPORT INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                                   DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return RunIndirect(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam, true);
}

KELO_IMPORT INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                                   DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return RunIndirect(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Ends a modal dialog: its loop returns the result once the current message is handled. The
// owner is enabled again at once and the dialog hidden, as on Windows.
KELO_IMPORT BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  // A window without a DialogState, such as a plain control, fails with
  // ERROR_INVALID_WINDOW_HANDLE.
  DialogState* state = DialogStateOf(hDlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  // disabledOwner is cleared before the owner is enabled. DialogRunModal re-enables the owner only
  // if this field is still set, so the owner is not enabled twice.
  if (state->disabledOwner) {
    HWND owner = state->disabledOwner;
    state->disabledOwner = nullptr;
    EnableWindow(owner, TRUE);
  }
  ShowWindow(hDlg, SW_HIDE);
  // GetMessageW in the modal loop waits until some message arrives. This empty message makes it
  // return so the loop sees that ended is set.
  PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

KELO_IMPORT LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DialogDefaultProcedure(hDlg, Msg, wParam, lParam, true);
}

KELO_IMPORT LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DialogDefaultProcedure(hDlg, Msg, wParam, lParam, false);
}

// A null MSG answers FALSE without touching the dialog. Both charset variants go to the same
// handler.
KELO_IMPORT BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) { return lpMsg && DialogHandleMessage(hDlg, *lpMsg); }
KELO_IMPORT BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) { return lpMsg && DialogHandleMessage(hDlg, *lpMsg); }

// Each edge is converted separately with the dialog's own units, turning dialog units into pixels.
// A window without a DialogState, or a null rect, leaves the rect unchanged and answers FALSE.
KELO_IMPORT BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  DialogState* state = DialogStateOf(hDlg);
  if (!state || !lpRect) return FALSE;
  lpRect->left = state->units.ToPixelsX(lpRect->left);
  lpRect->right = state->units.ToPixelsX(lpRect->right);
  lpRect->top = state->units.ToPixelsY(lpRect->top);
  lpRect->bottom = state->units.ToPixelsY(lpRect->bottom);
  return TRUE;
}

// The system font's units, which dialogs without a font of their own use.
KELO_IMPORT LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

// bPrevious is folded to bool, so any nonzero value walks backwards.
KELO_IMPORT HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return DialogNextTabItem(hDlg, hCtl, bPrevious != FALSE);
}
KELO_IMPORT HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return DialogNextGroupItem(hDlg, hCtl, bPrevious != FALSE);
}

}  // extern "C"
