// The exported calls on a window's state and placement: enabled, shown, moved, its
// rectangles and its repainting.
#include <algorithm>

#include "kernel/current_thread.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// Negative sizes become 0, and a move alone keeps the current width and height, so the right and
// bottom edges follow the new top-left. The WM_SIZE client size subtracts the frame insets: 200 by
// 100 with WS_CAPTION gives 194 by 75. Both messages are sent after the lock is released, and
// WM_MOVE carries the x and y passed in.
void Place(HWND hwnd, int x, int y, int width, int height, bool move, bool size) {
  RECT client{};
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(hwnd);
    if (!window) return;
    RECT& rect = window->rect;
    const int w = size ? std::max(width, 0) : rect.right - rect.left;
    const int h = size ? std::max(height, 0) : rect.bottom - rect.top;
    if (move) rect.left = x, rect.top = y;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    const auto insets = WindowFrameInsets(window->style, window->exStyle);
    client = {0, 0, std::max(0, w - insets.left - insets.right), std::max(0, h - insets.top - insets.bottom)};
    window->needsPaint = true;
  }
  if (move) WindowSend(hwnd, WM_MOVE, 0, MAKELPARAM(x, y), true);
  if (size) WindowSend(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom), true);
}

}  // namespace

extern "C" {

// Returns whether the window was disabled before.
KELO_IMPORT BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowGet(hWnd);
    if (!window) return FALSE;
    wasDisabled = (window->style & WS_DISABLED) != 0;
    // An unchanged state returns at once, with no WM_ENABLE and no repaint mark.
    if (wasDisabled == !bEnable) return wasDisabled;
    if (bEnable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
    window->needsPaint = true;
  }
  if (!bEnable) {
    // A disabled window cannot keep the keyboard.
    auto queue = QueueCurrent();
    // The focus is dropped when it is on this window or on any of its descendants.
    if (queue->focus && WindowIsDescendant(hWnd, queue->focus)) SetFocus(nullptr);
  }
  WindowSend(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0, true);
  return wasDisabled;
}

KELO_IMPORT BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hWnd);
  return window && !(window->style & WS_DISABLED);
}

// Returns whether the window was visible before.
KELO_IMPORT BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  // Every command but SW_HIDE shows the window.
  const bool show = nCmdShow != SW_HIDE;
  bool wasVisible;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowGet(hWnd);
    if (!window) return FALSE;
    wasVisible = (window->style & WS_VISIBLE) != 0;
    // An unchanged state returns at once, with no WM_SHOWWINDOW and no activation.
    if (wasVisible == show) return wasVisible;
    if (show) {
      window->style |= WS_VISIBLE;
    } else {
      window->style &= ~WS_VISIBLE;
    }
    window->needsPaint = true;
  }
  WindowSend(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, true);
  // Showing a top-level window of this thread activates it, unless the command says not to.
  if (show && nCmdShow != SW_SHOWNA && nCmdShow != SW_MINIMIZE && !(GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) &&
      GetWindowThreadProcessId(hWnd, nullptr) == CurrentThreadId()) {
    QueueCurrent()->active = hWnd;
  }
  return wasVisible;
}

KELO_IMPORT BOOL WINAPI IsWindowVisible(HWND hWnd) { return WindowIsShown(hWnd); }

// The repaint flag is ignored, and an unknown handle fails before anything changes.
KELO_IMPORT BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  if (!WindowGet(hWnd)) return FALSE;
  Place(hWnd, X, Y, nWidth, nHeight, true, true);
  return TRUE;
}

// The insert-after window is ignored. SWP_SHOWWINDOW shows with SW_SHOWNA, so it does not activate
// the window. When both the show and hide flags are set, the hide runs last and wins.
KELO_IMPORT BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
  if (!WindowGet(hWnd)) return FALSE;
  const bool move = !(uFlags & SWP_NOMOVE);
  const bool size = !(uFlags & SWP_NOSIZE);
  if (move || size) Place(hWnd, X, Y, cx, cy, move, size);
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect || !WindowGet(hWnd)) return FALSE;
  *lpRect = WindowScreenRect(hWnd);
  return TRUE;
}

// Same formula as Place: the stored size less the frame insets, at least 0 each way, with the
// top-left at (0, 0).
KELO_IMPORT BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hWnd);
  if (!window || !lpRect) return FALSE;
  const auto insets = WindowFrameInsets(window->style, window->exStyle);
  lpRect->left = 0;
  lpRect->top = 0;
  lpRect->right = std::max(0, static_cast<int>(window->rect.right - window->rect.left) - insets.left - insets.right);
  lpRect->bottom = std::max(0, static_cast<int>(window->rect.bottom - window->rect.top) - insets.top - insets.bottom);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (!lpPoint || !WindowGet(hWnd)) return FALSE;
  // With the client origin at (113, 82), the screen point (150, 100) becomes (37, 18).
  const POINT origin = WindowClientOrigin(hWnd);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

KELO_IMPORT BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!lpPoint || !WindowGet(hWnd)) return FALSE;
  const POINT origin = WindowClientOrigin(hWnd);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

// Nothing is drawn until a picture is taken, which always draws the current state; these
// only note that the window's look changed.
KELO_IMPORT BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  // Returns TRUE even for an unknown handle, so in RedrawWindow a bad handle is reported by
  // UpdateWindow instead.
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hWnd);
  if (window) window->needsPaint = true;
  return TRUE;
}

KELO_IMPORT BOOL WINAPI UpdateWindow(HWND hWnd) {
  bool paint;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowGet(hWnd);
    if (!window) return FALSE;
    // The flag is read under the lock, and WM_PAINT is sent only when it was set, after the lock
    // is released.
    paint = window->needsPaint;
  }
  if (paint) WindowSend(hWnd, WM_PAINT, 0, 0, true);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT) {
  if (!InvalidateRect(hWnd, lprcUpdate, TRUE)) return FALSE;
  return UpdateWindow(hWnd);
}

}  // extern "C"
