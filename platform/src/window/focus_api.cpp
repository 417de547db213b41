// Keyboard focus: one window per thread, told by WM_KILLFOCUS just before it loses the focus
// and the new one by WM_SETFOCUS just after it has it.
#include "kernel/current_thread.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

extern "C" {

KELO_IMPORT HWND WINAPI SetFocus(HWND hWnd) {
  auto queue = QueueCurrent();
  if (hWnd) {
    auto window = WindowGet(hWnd);
    if (!window) return nullptr;
    if (window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  HWND previous = queue->focus;
  if (previous == hWnd) return previous;
  if (previous && IsWindow(previous)) WindowSend(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0, true);
  queue->focus = hWnd;
  if (hWnd) {
    queue->active = WindowRoot(hWnd);
    WindowSend(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0, true);
  }
  return previous;
}

KELO_IMPORT HWND WINAPI GetFocus(void) { return QueueCurrent()->focus; }

KELO_IMPORT HWND WINAPI GetActiveWindow(void) { return QueueCurrent()->active; }

KELO_IMPORT BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (!WindowGet(hWnd)) return FALSE;
  QueueCurrent()->active = WindowRoot(hWnd);
  return TRUE;
}

}  // extern "C"
