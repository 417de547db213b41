// The exported message calls: sending, posting, fetching and dispatching, and the
// translation of key presses into characters.
#include "kernel/current_thread.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// A null hwnd posts to the calling thread's queue. Otherwise the message goes to the queue of the
// window's thread, and FALSE comes back for an unknown window or a thread without a queue.
BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  if (!hwnd) {
    queue = QueueCurrent();
  } else {
    auto window = WindowGet(hwnd);
    if (!window) return FALSE;
    queue = QueueOf(window->threadId);
    if (!queue) return FALSE;
  }
  return QueuePost(*queue, MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(ClockNow()), {0, 0}, 0});
}

// The keyboard state that key messages carry with them, as their retrieval updates it.
void NoteKeys(ThreadQueue& queue, const MSG& message) {
  // Only Shift is tracked, and TranslateMessage reads it to choose letter case.
  if (message.wParam != VK_SHIFT) return;
  if (message.message == WM_KEYDOWN) queue.shiftDown = true;
  if (message.message == WM_KEYUP) queue.shiftDown = false;
}

BOOL Fetch(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove, bool wait) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto queue = QueueCurrent();
  if (!QueueFetch(*queue, lpMsg, hWnd, first, last, remove, wait)) return FALSE;
  // Only removed messages update the key state, so peeking does not change it.
  if (remove) NoteKeys(*queue, *lpMsg);
  return TRUE;
}

LRESULT Dispatch(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  // A WM_TIMER carrying a procedure in lParam calls that procedure directly with the message time,
  // bypassing the window procedure and working even when hwnd is null.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  return WindowCall(msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
}

// The character a key gives, or 0 for a key that gives none.
WPARAM CharacterOfKey(WPARAM key, bool shift) {
  // Virtual-key codes for digits and letters equal their ASCII codes. Shift only affects letters:
  // 'A' alone gives 'a', while Shift with '1' still gives '1'.
  if (key >= '0' && key <= '9') return key;
  if (key >= 'A' && key <= 'Z') return shift ? key : key - 'A' + 'a';
  switch (key) {
    case VK_SPACE:
    case VK_RETURN:
    case VK_ESCAPE: return key;
    case 0x08:  // backspace
      return 0x08;
    default: return 0;
  }
}

}  // namespace

extern "C" {

KELO_IMPORT LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return WindowSend(hWnd, Msg, wParam, lParam, true);
}
KELO_IMPORT LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return WindowSend(hWnd, Msg, wParam, lParam, false);
}
// Both variants post the same thing, because posted parameters are not converted.
KELO_IMPORT BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return Post(hWnd, Msg, wParam, lParam); }
KELO_IMPORT BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return Post(hWnd, Msg, wParam, lParam); }

KELO_IMPORT BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto queue = idThread == CurrentThreadId() ? QueueCurrent() : QueueOf(idThread);
  if (!queue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return QueuePost(*queue, MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(ClockNow()), {0, 0}, 0});
}

// TRUE for every message but WM_QUIT, which gives FALSE.
KELO_IMPORT BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  // A failed fetch gives -1 and WM_QUIT gives 0.
  if (!Fetch(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true)) return -1;
  return lpMsg->message != WM_QUIT;
}

KELO_IMPORT BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  // Delegates to the W variant, so the fetched message is not converted.
  return GetMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

KELO_IMPORT BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return Fetch(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false);
}

KELO_IMPORT BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

KELO_IMPORT BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || lpMsg->message != WM_KEYDOWN) return FALSE;
  const WPARAM character = CharacterOfKey(lpMsg->wParam, QueueCurrent()->shiftDown);
  if (!character) return FALSE;
  // WM_CHAR is posted, so it arrives after messages already queued, with the key message's lParam.
  return Post(lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam);
}

KELO_IMPORT LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) { return Dispatch(lpMsg, true); }
KELO_IMPORT LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) { return Dispatch(lpMsg, false); }

KELO_IMPORT VOID WINAPI PostQuitMessage(int nExitCode) {
  auto queue = QueueCurrent();
  std::lock_guard guard(queue->lock);
  // Quit is a flag, not a queued message. It is set under the queue lock, and waking every waiter
  // lets a blocked GetMessage see it.
  queue->quitPosted = true;
  queue->quitCode = nExitCode;
  queue->wake.notify_all();
}

}  // extern "C"
