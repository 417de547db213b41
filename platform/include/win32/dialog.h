// Dialogs from templates, the dialog manager's keyboard handling, dialog item access and
// message boxes.
#pragma once

#include "win32/window.h"

// Returns nonzero when it handled the message; a procedure that must hand back a message result
// stores it at DWLP_MSGRESULT before returning.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
// Packed to 2 so the struct matches the template bytes: 4+4+2+4×2 makes 18, where natural 4-byte
// alignment would pad it to 20 and shift whatever follows.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  // Count of item templates that follow the header and its trailing arrays in the same block.
  WORD cdit;
  // Position and size in dialog units, which MapDialogRect converts to pixels.
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATE;
// The template carries UTF-16 strings in both cases, so the narrow and wide names are the same
// pointer type.
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)

static_assert(sizeof(DLGTEMPLATE) == 18 && offsetof(DLGTEMPLATE, cdit) == 8 && sizeof(DLGITEMTEMPLATE) == 18);

// Extra bytes of a dialog window: the message result, the dialog procedure, the user value.
#define DWLP_MSGRESULT 0
// Each slot is 8 bytes, so DWLP_USER at 16 ends at byte 24, inside the DLGWINDOWEXTRA extra bytes
// a dialog window carries.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Marks the high word of DM_GETDEFID's result when a default push button exists; the low word then
// holds its ID, so 0x534B0001 means ID 1.
#define DC_HASDEFID 0x534B

// Bits a control returns from WM_GETDLGCODE; the dialog manager keeps a key for itself unless the
// control's bits claim it.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS, so the two names are interchangeable when testing.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// The Indirect forms read a template already in memory; dwInitParam reaches the dialog procedure
// as the lParam of WM_INITDIALOG.
KELO_IMPORT HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                                   LPARAM dwInitParam);
KELO_IMPORT HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                                   LPARAM dwInitParam);
// Runs a modal loop and returns the nResult that EndDialog was given, or -1 if the dialog could
// not be created.
KELO_IMPORT INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                                   DLGPROC lpDialogFunc, LPARAM dwInitParam);
KELO_IMPORT INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                                   DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Dialogs from a module's RT_DIALOG resources.
KELO_IMPORT HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam);
// lpTemplateName may be an integer resource ID carried in the pointer instead of a string.
KELO_IMPORT HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam);
KELO_IMPORT INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam);
KELO_IMPORT INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                           LPARAM dwInitParam);
// Only marks a modal dialog to end; the DialogBox call returns after the current handler returns,
// while modeless dialogs are closed with DestroyWindow.
KELO_IMPORT BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
KELO_IMPORT LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// A modeless dialog needs this in the caller's message loop for Tab, arrows, Enter and Esc; when
// it returns TRUE the message is consumed and must not be dispatched again.
KELO_IMPORT BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
KELO_IMPORT BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
KELO_IMPORT BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
// Low word is the horizontal base unit and high word the vertical one.
KELO_IMPORT LONG WINAPI GetDialogBaseUnits(void);
// Steps through WS_TABSTOP controls, wrapping at the ends; bPrevious reverses the direction.
KELO_IMPORT HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
KELO_IMPORT HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

KELO_IMPORT HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
KELO_IMPORT int WINAPI GetDlgCtrlID(HWND hWnd);
KELO_IMPORT BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
KELO_IMPORT BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
KELO_IMPORT UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
KELO_IMPORT UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
KELO_IMPORT BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Returns 0 both for the text "0" and for text that is no number, so *lpTranslated is the only way
// to tell them apart.
KELO_IMPORT UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
KELO_IMPORT BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
KELO_IMPORT UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and clears every other button whose ID lies in the inclusive range.
KELO_IMPORT BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
KELO_IMPORT LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
KELO_IMPORT LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
// The style packs three fields; for example MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124,
// and masking with these gives back 0x4, 0x20 and 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

// Returns the ID of the button the user pressed, or 0 on failure.
KELO_IMPORT int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
KELO_IMPORT int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

#ifdef UNICODE
#  define CreateDialogIndirectParam CreateDialogIndirectParamW
#  define CreateDialogParam CreateDialogParamW
#  define DialogBoxParam DialogBoxParamW
#  define DialogBoxIndirectParam DialogBoxIndirectParamW
#  define DefDlgProc DefDlgProcW
#  define IsDialogMessage IsDialogMessageW
#  define SetDlgItemText SetDlgItemTextW
#  define GetDlgItemText GetDlgItemTextW
#  define SendDlgItemMessage SendDlgItemMessageW
#  define MessageBox MessageBoxW
#else
#  define CreateDialogIndirectParam CreateDialogIndirectParamA
#  define CreateDialogParam CreateDialogParamA
#  define DialogBoxParam DialogBoxParamA
#  define DialogBoxIndirectParam DialogBoxIndirectParamA
#  define DefDlgProc DefDlgProcA
#  define IsDialogMessage IsDialogMessageA
#  define SetDlgItemText SetDlgItemTextA
#  define GetDlgItemText GetDlgItemTextA
#  define SendDlgItemMessage SendDlgItemMessageA
#  define MessageBox MessageBoxA
#endif
