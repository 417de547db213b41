// Property sheets and wizards: page descriptions, the sheet header, the sheet messages a
// page sends and the notifications it receives.
#pragma once

#include "win32/dialog.h"

// The page handle is a pointer to a type that is only declared, so callers can hold and pass it
// but never look inside it.
struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;
// The page structures are declared ahead because the page callback types below take a pointer to
// them before they are defined.
struct _PROPSHEETPAGEA;
struct _PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEA* ppsp);
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEW* ppsp);
// The sheet callback gets the page-independent LPARAM form; it is invoked with codes such as
// PSCB_INITIALIZED.
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND, UINT, LPARAM);

// The caller sets dwSize to the size of the description it fills. dwFlags picks which member of
// each union is read: PSP_DLGINDIRECT selects pResource over pszTemplate, and PSP_USEHICON or
// PSP_USEICONID selects hIcon or pszIcon.
typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    LPCDLGTEMPLATE pResource;
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  // This field is read only when PSP_USEREFPARENT is set in dwFlags.
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;

typedef struct _PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATE pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;

// The oldest page description a caller may pass ends after pcRefParent.
#define PROPSHEETPAGEA_V1_SIZE 72
#define PROPSHEETPAGEW_V1_SIZE 72

// On x64, pointers and handles take 8 bytes. After the two DWORDs at 0 and 4, hInstance sits at 8
// and pszTemplate at 16. pcRefParent at 64 plus 8 gives the V1 size of 72, and the fields from
// hActCtx at 88 to the header bitmap union at 96 end at 104.
static_assert(offsetof(PROPSHEETPAGEA, pszTemplate) == 16 && offsetof(PROPSHEETPAGEA, pszTitle) == 32 &&
              offsetof(PROPSHEETPAGEA, pfnDlgProc) == 40 && offsetof(PROPSHEETPAGEA, lParam) == 48 &&
              offsetof(PROPSHEETPAGEA, pcRefParent) == 64 && offsetof(PROPSHEETPAGEA, hActCtx) == 88 && sizeof(PROPSHEETPAGEA) == 104);
// The wide layout matches the narrow one because every string field is a pointer in either form.
static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, lParam) == 48);

// PSH_PROPSHEETPAGE makes ppsp an array of nPages page descriptions; without it, phpage holds
// nPages handles. PSH_USEPSTARTPAGE picks the start page by title through pStartPage instead of by
// index through nStartPage.
typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEA ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;

typedef struct _PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;

// The offsets run dwSize 0, dwFlags 4, hwndParent 8, hInstance 16, icon 24, then pszCaption 32.
// nPages at 40 is a UINT followed by 4 padding bytes, so the start-page union, which can hold a
// pointer, lands at 48. ppsp is at 56 and pfnCallback at 64, and the three 8-byte fields after it
// reach 96.
static_assert(offsetof(PROPSHEETHEADERA, pszCaption) == 32 && offsetof(PROPSHEETHEADERA, nPages) == 40 &&
              offsetof(PROPSHEETHEADERA, nStartPage) == 48 && offsetof(PROPSHEETHEADERA, ppsp) == 56 &&
              offsetof(PROPSHEETHEADERA, pfnCallback) == 64 && sizeof(PROPSHEETHEADERA) == 96);
static_assert(sizeof(PROPSHEETHEADERW) == 96);

// The NMHDR takes 24 bytes on x64: two 8-byte fields, then a 4-byte code padded to 8. lParam
// follows at 24, for the total of 32 checked below.
typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;
static_assert(sizeof(PSHNOTIFY) == 32);

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_MODELESS 0x00000400
#define PSH_WIZARD97 0x01000000
#define PSCB_INITIALIZED 1

// The notification codes are unsigned values counting down from 0U - 200U, which wraps to
// 0xFFFFFF38. For example, PSN_WIZNEXT is 0U - 207U, which is 0xFFFFFF31.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
// These are the values a page hands back from PSN_APPLY or PSN_KILLACTIVE. Zero lets the sheet go
// on, and the two nonzero values report that the page's data is invalid.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// The sheet messages are consecutive offsets from WM_USER. The value WM_USER + 119 has no name
// here, so the wide title and finish-text messages start at 120.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_SETFINISHTEXTA (WM_USER + 115)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)

// These are bits ORed together into the lParam of PSM_SETWIZBUTTONS.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
// These are button indexes passed to PSM_PRESSBUTTON, not bits, so they are compared with ==
// rather than masked.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define ID_PSRESTARTWINDOWS 0x2
// This is 0x2 | 0x1, or 3. A test for the restart bit 0x2 is therefore also true for a reboot
// result.
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The page's window handle travels in wParam. Both macros call SendMessageW directly, so they are
// synchronous and wide whether or not UNICODE is defined.
#define PropSheet_Changed(sheet, page) SendMessageW((sheet), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0)
#define PropSheet_UnChanged(sheet, page) SendMessageW((sheet), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0)
// This macro posts rather than sends, so it returns before the sheet has updated its buttons. The
// flags go in lParam.
#define PropSheet_SetWizButtons(sheet, flags) PostMessageW((sheet), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags))

// These calls build a page handle from a description, for the phpage form of the header or for
// PSM_ADDPAGE. DestroyPropertySheetPage releases a handle made this way.
KELO_IMPORT HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer);
KELO_IMPORT HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
KELO_IMPORT BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page);
// For a modal sheet the INT_PTR carries the sheet's result. With PSH_MODELESS it carries the sheet
// window instead.
KELO_IMPORT INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header);
KELO_IMPORT INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header);

#ifdef UNICODE
// The structure names follow UNICODE as well, so a header and its pages always resolve to the same
// character width.
#  define PROPSHEETPAGE PROPSHEETPAGEW
#  define PROPSHEETHEADER PROPSHEETHEADERW
#  define CreatePropertySheetPage CreatePropertySheetPageW
#  define PropertySheet PropertySheetW
#  define PSM_SETTITLE PSM_SETTITLEW
#else
#  define PROPSHEETPAGE PROPSHEETPAGEA
#  define PROPSHEETHEADER PROPSHEETHEADERA
#  define CreatePropertySheetPage CreatePropertySheetPageA
#  define PropertySheet PropertySheetA
#  define PSM_SETTITLE PSM_SETTITLEA
#endif
