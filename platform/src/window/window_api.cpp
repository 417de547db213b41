// The exported window calls: classes, creation and destruction, the default procedure,
// window values, the window tree and finding windows.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "kernel/current_thread.h"
#include "text/utf.h"
#include "win32/dialog.h"
#include "win32/sync.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_class.h"
#include "window/window_lifecycle.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// A small number standing for a registered class, as RegisterClassEx returns; 0 is failure.
ATOM NextAtom() {
  // Atoms start at 0xC000 and rise by one per successful registration. The atomic counter keeps
  // two threads registering at once from getting the same value.
  static std::atomic<ATOM> next{0xC000};
  return next++;
}

// Shared by the W and A registration calls, where Class is WNDCLASSEXW or WNDCLASSEXA. cbSize must
// equal that struct's size exactly, so a zeroed or mismatched size fails with
// ERROR_INVALID_PARAMETER. Only the name, procedure, instance, extra byte count, style and large
// icon are kept. An atom is drawn only when ClassRegister accepts the name, so a duplicate name
// consumes no atom.
template <typename Class>
ATOM Register(const Class* wc, std::u16string name, bool unicode) {
  if (!wc || wc->cbSize != sizeof(Class) || !wc->lpfnWndProc || name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->name = std::move(name);
  windowClass->procedure = wc->lpfnWndProc;
  windowClass->unicode = unicode;
  windowClass->instance = wc->hInstance;
  windowClass->windowExtra = wc->cbWndExtra;
  windowClass->style = wc->style;
  windowClass->icon = wc->hIcon;
  return ClassRegister(windowClass) ? NextAtom() : 0;
}

// Implements DefWindowProc for both character sets: unicode tells how the string pointers in
// wParam and lParam are laid out, not how the window was registered. A handle that no longer
// resolves, and any message not listed, gives 0.
LRESULT DefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto window = WindowGet(hwnd);
  if (!window) return 0;
  switch (message) {
    case WM_NCCREATE: {
      // Text is changed under the window lock because Find reads window text from any thread under
      // the same lock.
      std::lock_guard guard(WindowLock());
      if (unicode) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName) window->text = create->lpszName;
      } else {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create && create->lpszName) window->text = TextFromAnsi(create->lpszName);
      }
      // TRUE lets creation go on; WindowCreate destroys the window when WM_NCCREATE yields 0.
      return TRUE;
    }
    case WM_SETTEXT: {
      std::lock_guard guard(WindowLock());
      // A null string clears the text rather than failing, and either way the window is marked for
      // repainting.
      if (!lParam) {
        window->text.clear();
      } else if (unicode) {
        window->text = reinterpret_cast<const char16_t*>(lParam);
      } else {
        window->text = TextFromAnsi(reinterpret_cast<const char*>(lParam));
      }
      window->needsPaint = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      std::lock_guard guard(WindowLock());
      // wParam is the caller's buffer size in characters, and the count TextDeliver returns
      // becomes the result.
      if (unicode) return static_cast<LRESULT>(TextDeliver(window->text, reinterpret_cast<char16_t*>(lParam), wParam));
      return static_cast<LRESULT>(TextDeliver(window->text, reinterpret_cast<char*>(lParam), wParam));
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard guard(WindowLock());
      // The ANSI length is measured after conversion, since the ANSI form can have a different
      // number of units than the UTF-16 text.
      return static_cast<LRESULT>(unicode ? window->text.size() : TextToAnsi(window->text).size());
    }
    // Closing by default means destroying, so a procedure that handles WM_CLOSE itself can keep
    // the window alive.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off, as Windows requires. SC_CLOSE then
      // becomes a WM_CLOSE sent through the window's own procedure, so a handler for WM_CLOSE
      // still runs.
      if ((wParam & 0xFFF0) == SC_CLOSE) WindowSend(hwnd, WM_CLOSE, 0, 0, unicode);
      return 0;
    case WM_SETFONT: window->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
    case WM_SETICON: {
      // Any wParam other than ICON_BIG selects the small icon slot, and the replaced handle is
      // returned.
      HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->bigIcon : window->smallIcon);
    // Reports the character set of the procedure the window calls now, which SetWindowLongPtr can
    // change; other NF_ commands get 0.
    case WM_NOTIFYFORMAT: return lParam == NF_QUERY ? (window->unicode ? NFR_UNICODE : NFR_ANSI) : 0;
    // Default painting only clears the flag that WM_SETTEXT raises.
    case WM_PAINT: window->needsPaint = false; return 0;
    default: return 0;
  }
}

// The standard indexes are negative constants. Any other non-negative index reads extra bytes, and
// only when a whole LONG_PTR fits. For example, on a 64-bit build with 16 extra bytes, index 8
// fits (8 + 8 <= 16) but index 12 does not and sets ERROR_INVALID_INDEX.
LONG_PTR GetLong(HWND hwnd, int index) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hwnd);
  if (!window) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    // Gives the parent of a child window, and the owner of any other window.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    // Styles are narrowed to LONG as on Windows, so a style with the top bit set, such as
    // WS_POPUP, comes back negative after sign extension.
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extraBytes.size()) return WindowExtraGet(*window, index);
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Each case returns the value it replaces. A result of 0 is both a possible old value and the
// failure result, and the last error is set only for an index that is rejected.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, bool unicode) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hwnd);
  if (!window) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(window->procedure);
      window->procedure = reinterpret_cast<WNDPROC>(value);
      // Replacing the procedure also records its character set from whether the W or A setter was
      // called, so WM_NOTIFYFORMAT reports the new procedure's set.
      window->unicode = unicode;
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWLP_ID:
      previous = window->id;
      window->id = value;
      return previous;
    case GWL_STYLE:
      previous = static_cast<LONG>(window->style);
      window->style = static_cast<DWORD>(value);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(window->exStyle);
      window->exStyle = static_cast<DWORD>(value);
      return previous;
    case GWLP_USERDATA:
      previous = window->userData;
      window->userData = value;
      return previous;
    default:
      // Extra-byte indexes are left to WindowExtraSet, and a false result from it is reported as
      // ERROR_INVALID_INDEX.
      if (WindowExtraSet(*window, index, value, &previous)) return previous;
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Converts both arguments to UTF-16 before taking the window lock, then returns the first live
// top-level window that matches both; a null argument matches anything. Child windows are never
// searched. The class matches without regard to case but the title matches exactly, so a title
// argument of "Save" misses a window titled "save".
template <typename Char>
HWND Find(const Char* className, const Char* title) {
  const std::u16string wantedClass = className ? ClassNameFromArgument(className) : u"";
  // In the A variant the title is converted from ANSI; in the W variant it is copied as it is.
  const std::u16string wantedTitle = title ? (sizeof(Char) == 1 ? TextFromAnsi(reinterpret_cast<const char*>(title))
                                                                : std::u16string(reinterpret_cast<const char16_t*>(title)))
                                           : u"";
  std::lock_guard guard(WindowLock());
  for (HWND hwnd : WindowTopLevels()) {
    auto window = WindowFind(hwnd);
    // Windows already being destroyed are skipped, so a search made during teardown never returns
    // a dying handle.
    if (!window || window->destroying) continue;
    if (className && !Utf16EqualsIgnoringCase(window->windowClass->name, wantedClass)) continue;
    if (title && window->text != wantedTitle) continue;
    return hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace

extern "C" {

KELO_IMPORT ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  // A null structure still goes to Register, which rejects it; the empty name only avoids reading
  // the class name through null.
  return Register(wc, wc ? ClassNameFromArgument(wc->lpszClassName) : u"", true);
}

KELO_IMPORT ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  return Register(wc, wc ? ClassNameFromArgument(wc->lpszClassName) : u"", false);
}

// The instance is ignored because classes are keyed by name alone, so the class is removed
// whichever module registered it.
KELO_IMPORT BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) { return ClassUnregister(ClassNameFromArgument(lpClassName)); }

KELO_IMPORT HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                                        int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  WindowCreateArgs args;
  args.exStyle = dwExStyle;
  args.className = ClassNameFromArgument(lpClassName);
  args.text = lpWindowName ? lpWindowName : u"";
  args.style = dwStyle;
  args.x = X, args.y = Y, args.width = nWidth, args.height = nHeight;
  args.parent = hWndParent;
  args.menuOrId = hMenu;
  args.instance = hInstance;
  args.createParam = lpParam;
  return WindowCreate(args);
}

KELO_IMPORT HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                                        int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  WindowCreateArgs args;
  args.exStyle = dwExStyle;
  args.className = ClassNameFromArgument(lpClassName);
  args.text = TextFromAnsi(lpWindowName);
  args.style = dwStyle;
  args.x = X, args.y = Y, args.width = nWidth, args.height = nHeight;
  args.parent = hWndParent;
  args.menuOrId = hMenu;
  args.instance = hInstance;
  args.createParam = lpParam;
  // Marks the caller as ANSI, so WM_NCCREATE and WM_CREATE receive a CREATESTRUCTA; the W call
  // keeps the default of true.
  args.callerUnicode = false;
  return WindowCreate(args);
}

KELO_IMPORT BOOL WINAPI DestroyWindow(HWND hWnd) { return WindowDestroy(hWnd); }

// A window in teardown already counts as gone, even though its handle still resolves until
// WindowRemove.
KELO_IMPORT BOOL WINAPI IsWindow(HWND hWnd) {
  auto window = WindowFind(hWnd);
  return window && !window->destroying;
}

KELO_IMPORT LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefaultProcedure(hWnd, Msg, wParam, lParam, true);
}
KELO_IMPORT LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefaultProcedure(hWnd, Msg, wParam, lParam, false);
}

// The given procedure is called directly, with no character-set translation in either variant; a
// null procedure yields 0.
KELO_IMPORT LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}
KELO_IMPORT LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

KELO_IMPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex); }
KELO_IMPORT LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex); }
KELO_IMPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) { return SetLong(hWnd, nIndex, dwNewLong, true); }
KELO_IMPORT LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) { return SetLong(hWnd, nIndex, dwNewLong, false); }

// A pop-up window's parent, as GetParent reports it, is its owner.
KELO_IMPORT HWND WINAPI GetParent(HWND hWnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hWnd);
  if (!window) return nullptr;
  // WS_CHILD is checked before WS_POPUP, so a window carrying both styles reports its parent.
  if (window->style & WS_CHILD) return window->parent;
  return (window->style & WS_POPUP) ? window->owner : nullptr;
}

KELO_IMPORT HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hWnd);
  if (!window) return nullptr;
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (uCmd == GW_OWNER) return window->owner;
  const std::vector<HWND> siblings = window->parent ? WindowChildren(window->parent) : WindowTopLevels();
  if (siblings.empty()) return nullptr;
  if (uCmd == GW_HWNDFIRST) return siblings.front();
  if (uCmd == GW_HWNDLAST) return siblings.back();
  // Example: with siblings {A, B, C}, GW_HWNDNEXT from B gives C and from C gives null, and
  // GW_HWNDPREV from A gives null.
  auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  if (at == siblings.end()) return nullptr;
  if (uCmd == GW_HWNDNEXT) return at + 1 == siblings.end() ? nullptr : *(at + 1);
  if (uCmd == GW_HWNDPREV) return at == siblings.begin() ? nullptr : *(at - 1);
  // Any other uCmd ends here, and only after the sibling list was found non-empty and to contain
  // hWnd.
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

KELO_IMPORT DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto window = WindowGet(hWnd);
  if (!window) return 0;
  // Every window belongs to this process, so the process id is the caller's own.
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return window->threadId;
}

KELO_IMPORT int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  auto window = WindowGet(hWnd);
  // A zero or negative size returns 0 without touching the buffer.
  if (!window || nMaxCount <= 0) return 0;
  return static_cast<int>(TextDeliver(window->windowClass->name, lpClassName, static_cast<size_t>(nMaxCount)));
}

KELO_IMPORT int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  auto window = WindowGet(hWnd);
  if (!window || nMaxCount <= 0) return 0;
  return static_cast<int>(TextDeliver(window->windowClass->name, lpClassName, static_cast<size_t>(nMaxCount)));
}

KELO_IMPORT BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  for (HWND hwnd : WindowTopLevels()) {
    // The list of handles is taken once at the start. Handles destroyed by an earlier callback
    // fail IsWindow and are skipped, and the first FALSE from the callback stops the walk and is
    // passed on.
    if (IsWindow(hwnd) && !lpEnumFunc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

// Every descendant, depth first, as Windows enumerates them.
KELO_IMPORT BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  // Each child is reported before its own descendants, and a FALSE at any depth stops the whole
  // walk. Example: parent P with children A and B, where A has child A1, reports A, A1, B.
  for (HWND child : WindowChildren(hWndParent)) {
    if (!IsWindow(child)) continue;
    if (!lpEnumFunc(child, lParam)) return FALSE;
    if (!EnumChildWindows(child, lpEnumFunc, lParam)) return FALSE;
  }
  return TRUE;
}

KELO_IMPORT HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) { return Find(lpClassName, lpWindowName); }
KELO_IMPORT HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) { return Find(lpClassName, lpWindowName); }

}  // extern "C"
