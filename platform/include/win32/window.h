// Windows, window classes and messages: creation and destruction, the per-thread message
// queue, sent and posted messages, timers, focus, placement and window text.
#pragma once

#include "win32/base.h"
#include "win32/errors.h"
#include "win32/gdi.h"
#include "win32/resource_ids.h"
#include "win32/resources.h"

// WPARAM is pointer-sized and unsigned, so a message argument can carry a handle or pointer on
// x64; LRESULT is the signed value a window procedure returns.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
struct HMENU__;
typedef HMENU__* HMENU;
struct HFONT__;
typedef HFONT__* HFONT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Puts a in the low 16 bits and b in the high 16 bits, each cut to a WORD first: MAKELONG(0x1234,
// 0x5678) gives 0x56781234, and MAKELONG(0x12345, 0) keeps only 0x2345.
#define MAKELONG(a, b) (static_cast<LONG>(static_cast<WORD>(a) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// MAKEWPARAM and MAKELPARAM pass through DWORD so the 32-bit value is zero-extended into the
// 64-bit parameter: MAKELPARAM(0, 0x8000) is 0x80000000, where casting the negative LONG straight
// to LPARAM would give 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The word goes through short so a packed coordinate left of or above the origin comes back
// negative: a low word of 0xFFFC yields -4, where LOWORD alone would yield 65532.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
// Carries a 16-bit atom in the value of a string pointer, every higher bit zero, so a class-name
// argument can name a class by its atom instead of by its text.
#define MAKEINTATOM(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *LPWNDCLASSEXA;

// The size and position fields run cy, cx, y, x, the reverse of the X, Y, nWidth, nHeight order of
// CreateWindowEx's parameters.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

// The asserts pin the x64 layouts. In MSG, hwnd takes 0-7, message 8-11, four bytes of padding
// align wParam at 16, then lParam 24, time 32, pt 36 and lPrivate 44, ending at 48.
static_assert(sizeof(RECT) == 16 && sizeof(MSG) == 48 && offsetof(MSG, pt) == 36);
// WNDCLASSEXW: cbSize 0, style 4, lpfnWndProc 8, the two extra-byte counts 16 and 20, then
// eight-byte handles and pointers from hInstance at 24 to hIconSm at 72, so lpszClassName lands at
// 64 and the size is 80.
static_assert(sizeof(WNDCLASSEXW) == 80 && offsetof(WNDCLASSEXW, hInstance) == 24 && offsetof(WNDCLASSEXW, lpszClassName) == 64);
static_assert(sizeof(WNDCLASSEXA) == 80);
// CREATESTRUCTW: four pointer-sized fields fill 0-31, the four ints 32-47, style 48, padding
// before lpszName at 56, lpszClass at 64 and dwExStyle at 72, padded to 80.
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, style) == 48 && offsetof(CREATESTRUCTW, dwExStyle) == 72);
// NMHDR: hwndFrom 0, idFrom 8, code 16, with four bytes of tail padding making 24.
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, code) == 16);

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_USER 0x0400
#define WM_APP 0x8000

#define NFR_ANSI 1
#define NFR_UNICODE 2
#define NF_QUERY 3
#define ICON_SMALL 0
#define ICON_BIG 1
#define SC_CLOSE 0xF060
#define MK_LBUTTON 0x0001

// Keys.
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28

// Long values of a window.
#define GWLP_WNDPROC (-4)
// Negative indices name a window's fixed values, so they cannot clash with non-negative byte
// offsets into the cbWndExtra area.
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8

// The flags are bits to combine: SWP_NOSIZE | SWP_NOZORDER is 0x0005, a move that keeps the size
// and the Z order.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP (reinterpret_cast<HWND>(0))

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Errors of the window system.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// The int cast turns 0x80000000 into -2147483648, the least int, a value no real position or size
// takes, which lets it mark a default in CreateWindowEx's X or nWidth.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define RDW_INVALIDATE 0x0001

// The result is the class atom, 0 on failure; MAKEINTATOM of it can then name the class.
KELO_IMPORT ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
KELO_IMPORT ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
KELO_IMPORT BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
// lpParam reaches the new window's procedure as lpCreateParams in the CREATESTRUCT of WM_NCCREATE
// and WM_CREATE, which lets the procedure attach per-window state during creation.
KELO_IMPORT HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                                        int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
KELO_IMPORT HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                                        int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
KELO_IMPORT BOOL WINAPI DestroyWindow(HWND hWnd);
KELO_IMPORT BOOL WINAPI IsWindow(HWND hWnd);
KELO_IMPORT LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

KELO_IMPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
KELO_IMPORT LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
// The return is the value previously stored at the index; with GWLP_WNDPROC that is the old
// procedure, which a replacing procedure hands to CallWindowProc for messages it does not handle.
KELO_IMPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
KELO_IMPORT LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
KELO_IMPORT HWND WINAPI GetParent(HWND hWnd);
KELO_IMPORT HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
KELO_IMPORT DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
KELO_IMPORT int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
KELO_IMPORT int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
KELO_IMPORT BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
KELO_IMPORT BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
KELO_IMPORT HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
KELO_IMPORT HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

KELO_IMPORT BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
KELO_IMPORT BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
// nMaxCount counts the terminating null, so at most nMaxCount - 1 characters are copied; size the
// buffer as GetWindowTextLength plus one.
KELO_IMPORT int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
KELO_IMPORT int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
KELO_IMPORT int WINAPI GetWindowTextLengthW(HWND hWnd);
KELO_IMPORT int WINAPI GetWindowTextLengthA(HWND hWnd);

KELO_IMPORT BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
KELO_IMPORT BOOL WINAPI IsWindowEnabled(HWND hWnd);
KELO_IMPORT BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
KELO_IMPORT BOOL WINAPI IsWindowVisible(HWND hWnd);
KELO_IMPORT BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
KELO_IMPORT BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
KELO_IMPORT BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
KELO_IMPORT BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
KELO_IMPORT BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
KELO_IMPORT BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
KELO_IMPORT BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
KELO_IMPORT BOOL WINAPI UpdateWindow(HWND hWnd);
KELO_IMPORT BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);

KELO_IMPORT HWND WINAPI SetFocus(HWND hWnd);
KELO_IMPORT HWND WINAPI GetFocus(void);
KELO_IMPORT HWND WINAPI GetActiveWindow(void);
KELO_IMPORT BOOL WINAPI SetForegroundWindow(HWND hWnd);

// A sent message runs the target's window procedure and returns its LRESULT; a posted one is only
// queued for the window's thread.
KELO_IMPORT LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// GetMessage waits for a message and returns 0 once it retrieves WM_QUIT, which is what ends a
// thread's message loop.
KELO_IMPORT BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
KELO_IMPORT BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
KELO_IMPORT BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
KELO_IMPORT BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
KELO_IMPORT BOOL WINAPI TranslateMessage(const MSG* lpMsg);
KELO_IMPORT LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
KELO_IMPORT LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
KELO_IMPORT VOID WINAPI PostQuitMessage(int nExitCode);

KELO_IMPORT UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
KELO_IMPORT BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

KELO_IMPORT HCURSOR WINAPI SetCursor(HCURSOR hCursor);
KELO_IMPORT int WINAPI MessageBeep(UINT uType);

#ifdef UNICODE
// The unsuffixed names, the WNDCLASSEX structure included, select the W variants under UNICODE and
// the A ones otherwise, so strings passed through them must match that character type.
#  define RegisterClassEx RegisterClassExW
#  define WNDCLASSEX WNDCLASSEXW
#  define CreateWindowEx CreateWindowExW
#  define DefWindowProc DefWindowProcW
#  define CallWindowProc CallWindowProcW
#  define GetWindowLongPtr GetWindowLongPtrW
#  define SetWindowLongPtr SetWindowLongPtrW
#  define SetWindowText SetWindowTextW
#  define GetWindowText GetWindowTextW
#  define GetWindowTextLength GetWindowTextLengthW
#  define SendMessage SendMessageW
#  define PostMessage PostMessageW
#  define GetMessage GetMessageW
#  define PeekMessage PeekMessageW
#  define DispatchMessage DispatchMessageW
#  define GetClassName GetClassNameW
#  define FindWindow FindWindowW
#else
#  define RegisterClassEx RegisterClassExA
#  define WNDCLASSEX WNDCLASSEXA
#  define CreateWindowEx CreateWindowExA
#  define DefWindowProc DefWindowProcA
#  define CallWindowProc CallWindowProcA
#  define GetWindowLongPtr GetWindowLongPtrA
#  define SetWindowLongPtr SetWindowLongPtrA
#  define SetWindowText SetWindowTextA
#  define GetWindowText GetWindowTextA
#  define GetWindowTextLength GetWindowTextLengthA
#  define SendMessage SendMessageA
#  define PostMessage PostMessageA
#  define GetMessage GetMessageA
#  define PeekMessage PeekMessageA
#  define DispatchMessage DispatchMessageA
#  define GetClassName GetClassNameA
#  define FindWindow FindWindowA
#endif
