// A window of the headless window system: its class, procedure, styles, place in the window
// tree, text and placement. Windows live in the process's handle table; the fields that other
// threads read (tree, styles, text, placement) are guarded by the one window lock, while a
// control's own state is touched only by the window's thread, inside its procedure.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/object.h"
#include "win32/dialog.h"

namespace kelo::platform::window {

struct WindowClass;

// State a built-in control keeps besides the window's own fields.
class ControlState {
 public:
  virtual ~ControlState() = default;
};

class Window : public KernelObject {
 public:
  HWND handle = nullptr;
  uint32_t threadId = 0;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  bool unicode = true;  // whether the procedure takes UTF-16 texts
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // child windows only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // in creation order, which is the tab and drawing order
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::u16string text;
  RECT rect{};  // in the parent's client coordinates, or the screen's for a top-level window
  LONG_PTR userData = 0;
  std::vector<BYTE> extraBytes;  // the class's window extra bytes (a dialog's DWLP_* values)
  HFONT font = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool destroying = false;
  bool needsPaint = false;
  HBITMAP drawing = nullptr;  // what GetDC's contexts drew, from the first GetDC on
  WORD templateId = 0;        // the dialog resource a dialog was made from; 0 for an indirect template
  std::unique_ptr<ControlState> control;
};

// The lock over every window's shared fields and the window tree.
std::recursive_mutex& WindowLock();

std::shared_ptr<Window> WindowFind(HWND handle);
// As WindowFind, but sets ERROR_INVALID_WINDOW_HANDLE when there is no such window.
std::shared_ptr<Window> WindowGet(HWND handle);
HWND WindowInsert(std::shared_ptr<Window> window);
void WindowRemove(HWND handle);

// Every window of the process that has no parent, in creation order.
std::vector<HWND> WindowTopLevels();
// The children of a window (a copy, safe to walk while windows come and go).
std::vector<HWND> WindowChildren(HWND handle);
// The window's top-level ancestor (itself when it has no parent).
HWND WindowRoot(HWND handle);
bool WindowIsDescendant(HWND ancestor, HWND handle);

// The frame a window's styles give it around its client area, in pixels.
struct FrameInsets {
  int left, top, right, bottom;
};
FrameInsets WindowFrameInsets(DWORD style, DWORD exStyle);

// The window's rectangle on the screen, and its client area's origin on the screen.
RECT WindowScreenRect(HWND handle);
POINT WindowClientOrigin(HWND handle);

// A window and every ancestor visible (hidden windows are absent from the screen).
bool WindowIsShown(HWND handle);

LONG_PTR WindowExtraGet(const Window& window, int offset);
bool WindowExtraSet(Window& window, int offset, LONG_PTR value, LONG_PTR* previous);

}  // namespace kelo::platform::window
