// Making dialogs from templates and running modal ones.
#include <algorithm>

#include "gdi/screen.h"
#include "win32/controls.h"
#include "window/builtin_classes.h"
#include "window/dialog_state.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_class.h"
#include "window/window_lifecycle.h"

namespace kelo::platform::window {
namespace {

// The template's dialog styles add their extended-window forms to its own extended style:
// DS_MODALFRAME adds WS_EX_DLGMODALFRAME and DS_CONTROL adds WS_EX_CONTROLPARENT.
DWORD ExtendedStyleOf(const DialogTemplate& dialogTemplate) {
  DWORD exStyle = dialogTemplate.exStyle;
  if (dialogTemplate.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (dialogTemplate.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
  return exStyle;
}

// The template's cx and cy give the client area, so the frame insets for these styles are added to
// get the window size. The position starts as the template offset converted from dialog units to
// pixels.
RECT PlaceDialog(const DialogTemplate& dialogTemplate, const DialogUnits& units, HWND parent, DWORD exStyle) {
  const auto insets = WindowFrameInsets(dialogTemplate.style, exStyle);
  const int width = units.ToPixelsX(dialogTemplate.cx) + insets.left + insets.right;
  const int height = units.ToPixelsY(dialogTemplate.cy) + insets.top + insets.bottom;
  int x = units.ToPixelsX(dialogTemplate.x);
  int y = units.ToPixelsY(dialogTemplate.y);
  // A child dialog keeps that offset unchanged, in its parent's client coordinates.
  if (!(dialogTemplate.style & WS_CHILD)) {
    // A top-level dialog is placed relative to its owner's client area, or centred.
    RECT area{0, 0, kScreenWidth, kScreenHeight};
    if (parent) {
      area = WindowScreenRect(parent);
      const POINT origin = WindowClientOrigin(parent);
      x += origin.x;
      y += origin.y;
    }
    // Centring uses the owner's whole screen rectangle and overrides the client-origin offset.
    // Example: an owner spanning x 100 to 700 with a dialog 200 wide gives x = 100 + (600 - 200) /
    // 2 = 300.
    if (dialogTemplate.style & DS_CENTER || !parent) {
      x = area.left + (area.right - area.left - width) / 2;
      y = area.top + (area.bottom - area.top - height) / 2;
    }
  }
  return {x, y, x + width, y + height};
}

// A static with an image style names its bitmap or icon in the template's text.
void ShowTemplateImage(HWND control, const DialogItem& item, HINSTANCE instance) {
  const DWORD kind = item.style & SS_TYPEMASK;
  if (item.className != u"Static" || (kind != SS_BITMAP && kind != SS_ICON)) return;
  // An image static that has neither an ordinal nor a name loads nothing. A failed load leaves the
  // control without an image.
  if (!item.textOrdinal && item.text.empty()) return;
  LPCWSTR name = item.textOrdinal ? MAKEINTRESOURCEW(item.textOrdinal) : item.text.c_str();
  const UINT type = kind == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
  if (HANDLE image = LoadImageW(instance, name, type, 0, 0, LR_SHARED)) {
    SendMessageW(control, STM_SETIMAGE, type, reinterpret_cast<LPARAM>(image));
  }
}

// Creates the controls in template order, each converted from dialog units. The id travels in
// menuOrId, and any creation data goes as the create parameter. The function returns false at the
// first failure unless DS_NOFAILCREATE is set, in which case the failed item is skipped.
bool CreateItems(HWND dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units, HINSTANCE instance) {
  for (const auto& item : dialogTemplate.items) {
    WindowCreateArgs args;
    args.exStyle = item.exStyle;
    args.className = item.className;
    args.text = item.text;
    // WS_CHILD is forced on, so each item becomes a child of the dialog whatever style its
    // template gives it.
    args.style = item.style | WS_CHILD;
    args.x = units.ToPixelsX(item.x);
    args.y = units.ToPixelsY(item.y);
    args.width = units.ToPixelsX(item.cx);
    args.height = units.ToPixelsY(item.cy);
    args.parent = dialog;
    args.menuOrId = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id));
    args.instance = instance;
    args.createParam = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    HWND control = WindowCreate(args);
    if (!control && !(dialogTemplate.style & DS_NOFAILCREATE)) return false;
    if (control) ShowTemplateImage(control, item, instance);
  }
  return true;
}

}  // namespace

DialogState* DialogStateOf(HWND hwnd) {
  auto window = WindowFind(hwnd);
  return window ? dynamic_cast<DialogState*>(window->control.get()) : nullptr;
}

HWND DialogCreate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC procedure, LPARAM param, bool unicode,
                  WORD templateId) {
  const DialogUnits units = DialogUnitsOf(dialogTemplate);
  const DWORD exStyle = ExtendedStyleOf(dialogTemplate);
  const RECT rect = PlaceDialog(dialogTemplate, units, parent, exStyle);

  WindowCreateArgs args;
  args.exStyle = exStyle;
  args.className = dialogTemplate.className.empty() ? std::u16string(kDialogClassName) : dialogTemplate.className;
  args.text = dialogTemplate.title;
  // WS_VISIBLE is dropped so the dialog stays hidden while its controls are made and WM_INITDIALOG
  // runs. It is shown at the end only if the template asked for it.
  args.style = dialogTemplate.style & ~WS_VISIBLE;
  args.x = rect.left;
  args.y = rect.top;
  args.width = rect.right - rect.left;
  args.height = rect.bottom - rect.top;
  args.parent = parent;
  args.instance = instance;
  args.callerUnicode = unicode;
  // Only the default dialog class gets DialogWindowProc. A template naming its own class keeps
  // that class's procedure.
  if (dialogTemplate.className.empty()) {
    args.procedure = DialogWindowProc;
    args.procedureUnicode = unicode;
  }
  HWND dialog = WindowCreate(args);
  if (!dialog) return nullptr;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(dialog);
    auto state = std::make_unique<DialogState>();
    state->units = units;
    state->fontName = dialogTemplate.fontName;
    state->pointSize = dialogTemplate.pointSize;
    window->control = std::move(state);
    window->templateId = templateId;
    // The extra bytes are grown to DLGWINDOWEXTRA when the class reserved fewer, so the
    // DWLP_DLGPROC slot exists.
    if (window->extraBytes.size() < DLGWINDOWEXTRA) window->extraBytes.resize(DLGWINDOWEXTRA);
    LONG_PTR previous;
    WindowExtraSet(*window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure), &previous);
  }
  // A failed item destroys the half-built dialog. The error code is set after DestroyWindow so
  // that call cannot overwrite it.
  if (!CreateItems(dialog, dialogTemplate, units, instance)) {
    DestroyWindow(dialog);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND firstTab = DialogNextTabItem(dialog, nullptr, false);
  // WM_INITDIALOG gets the first tab stop, and a nonzero answer asks for default focus, which only
  // a top-level dialog takes. The procedure may destroy the dialog during this call, and the
  // IsWindow check then turns that into a null result.
  const LRESULT focusDefault = WindowCall(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param, unicode);
  if (!IsWindow(dialog)) return nullptr;
  if (focusDefault && firstTab && !(dialogTemplate.style & WS_CHILD)) DialogFocusControl(firstTab);
  if (dialogTemplate.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

INT_PTR DialogRunModal(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure, LPARAM param, bool unicode,
                       WORD templateId) {
  DialogTemplate popup = dialogTemplate;
  popup.style &= ~WS_CHILD;
  // A modal dialog is always a popup: WS_CHILD is cleared on a copy of the template and the owner
  // is raised to its root.
  if (owner) owner = WindowRoot(owner);
  HWND focusBefore = GetFocus();
  HWND dialog = DialogCreate(popup, instance, owner, procedure, param, unicode, templateId);
  if (!dialog) return -1;
  DialogState* state = DialogStateOf(dialog);
  state->modal = true;
  // The owner is disabled only if it was enabled, and it is recorded so that EndDialog or the end
  // of this function enables it again. An owner that was already disabled stays disabled.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    state->disabledOwner = owner;
  }
  // If EndDialog ran during WM_INITDIALOG, ended is already true, so the dialog is never shown and
  // the loop never runs.
  if (!state->ended) ShowWindow(dialog, SW_SHOW);
  MSG message;
  // IsWindow is checked first so that state, which the window owns, is not read once the dialog is
  // destroyed.
  while (IsWindow(dialog) && !state->ended) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 on error. Either one leaves the loop with the dialog
    // still alive.
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // the outer loop ends too
      break;
    }
    // DialogHandleMessage gets each message first. Only messages it does not take are translated
    // and dispatched.
    if (!DialogHandleMessage(dialog, message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  INT_PTR result = 0;
  if (IsWindow(dialog)) {
    result = state->result;
    if (state->disabledOwner) EnableWindow(state->disabledOwner, TRUE);
    DestroyWindow(dialog);
  } else if (owner) {
    EnableWindow(owner, TRUE);
  }
  // Focus returns to the window that had it before the dialog, if that window still exists.
  if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
  return result;
}

}  // namespace kelo::platform::window
