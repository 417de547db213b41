// The standard controls (static, button, edit, combo box, list box) and the common controls
// the pages use (list view, trackbar, up-down, tab): class names, messages, notifications
// and the structures they carry.
#pragma once

#include "win32/window.h"

// Class names.
#define WC_BUTTONW W("Button")
// Each class name comes in the UTF-16 W form and, where needed, a narrow A form with the same
// text; the list view, trackbar, up-down and tab forms pair up here.
#define WC_STATICW W("Static")
#define WC_EDITW W("Edit")
#define WC_COMBOBOXW W("ComboBox")
#define WC_LISTBOXW W("ListBox")
#define WC_LISTVIEWW W("SysListView32")
#define WC_LISTVIEWA "SysListView32"
#define TRACKBAR_CLASSW W("msctls_trackbar32")
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define UPDOWN_CLASSW W("msctls_updown32")
#define UPDOWN_CLASSA "msctls_updown32"
#define WC_TABCONTROLW W("SysTabControl32")
#define WC_TABCONTROLA "SysTabControl32"

// Buttons.
#define BM_GETCHECK 0x00F0
// wParam takes one of the BST_* states; BM_GETCHECK returns the same values.
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
// BST_CHECKED and BST_INDETERMINATE are check states, while PUSHED and FOCUS are separate bits
// that BM_GETSTATE may combine with them.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Button, edit, combo and list box notification codes arrive in the high word of a WM_COMMAND
// wParam, with the control ID in the low word.
#define BN_CLICKED 0
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Statics.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

// Edits.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
// Two names for one message, so a switch may handle only one of them.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
// EN_CHANGE comes after the text has been shown and EN_UPDATE before; EN_MAXTEXT means input hit
// the limit set by EM_LIMITTEXT.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// Combo boxes.
#define CB_ERR (-1)
// CB_ERRSPACE is returned when adding or inserting a string runs out of space, and is distinct
// from the CB_ERR failure.
#define CB_ERRSPACE (-2)
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
// Returns the zero-based index of the selection, or CB_ERR when nothing is selected.
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
// The length excludes the terminator, so the buffer for CB_GETLBTEXT needs one more character.
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
// Each item carries one pointer-sized value set with CB_SETITEMDATA, which callers use to map a
// selection back to their own data.
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
// CB_FINDSTRING matches a prefix while the EXACT form matches a whole string; both take a start
// index in wParam, where -1 searches from the top.
#define CB_FINDSTRINGEXACT 0x0158
// CBN_SELCHANGE also fires while arrowing through an open list; CBN_SELENDOK marks a confirmed
// choice.
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9

// List boxes.
#define LB_ERR (-1)
// List box messages mirror the combo box ones and return LB_ERR on failure or no selection.
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LBN_SELCHANGE 1

// Notification code ranges of the common controls.
#define NM_FIRST (0U - 0U)
// Codes count down from NM_FIRST as unsigned ints, so NM_CLICK is 0U - 2 = 0xFFFFFFFE; they are
// compared against the UINT code in NMHDR, never as signed numbers.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// dwSize has to be sizeof(INITCOMMONCONTROLSEX), 8, and dwICC selects the control classes to
// register.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
// 0xFF covers every ICC bit from 0x01 to 0x80, including all the ones listed above, but not
// ICC_STANDARD_CLASSES.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

KELO_IMPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
KELO_IMPORT VOID WINAPI InitCommonControls(void);

// List view.
#define LVM_FIRST 0x1000
// The A and W message pairs have different numbers, so LVM_GETITEMA is 0x1005 while LVM_GETITEMW
// is 0x104B; the UNICODE block at the end of the file picks the pair.
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)

// Extended styles are set with LVM_SETEXTENDEDLISTVIEWSTYLE, not with the window style bits.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020

// The LVIF_* mask bits say which LVITEM fields are valid; fields outside the mask are neither read
// nor written.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
// Testing flags & LVHT_ONITEM is nonzero on either the icon or the label.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL)
// A text pointer of -1 makes the list view ask its owner for the text through LVN_GETDISPINFO each
// time it needs the item.
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<INT_PTR>(-1)))
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1)))

// List view notifications count down from 0U - 100U, so LVN_ITEMCHANGED is 0U - 101.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)

// x64 layout: five 32-bit fields, four bytes of padding, pszText at 24, cchTextMax and iImage,
// then lParam at 40; trailing pointers and padding make 88 bytes, identical for the W form.
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  // Only bits set in stateMask are read or changed in state; for example state = LVIS_SELECTED
  // with stateMask = LVIS_SELECTED | LVIS_FOCUSED selects the item and clears its focus.
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  // Capacity of pszText in characters when text is read back.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
} LVITEMA, *LPLVITEMA;

typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
} LVITEMW, *LPLVITEMW;

// pszText lands at 16 after mask, fmt, cx and four bytes of padding; iSubItem at 28 and the
// trailing ints bring the size to 56.
typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
} LVCOLUMNA, *LPLVCOLUMNA;

typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
} LVCOLUMNW, *LPLVCOLUMNW;

// NMHDR takes 24 bytes, so iItem is at 24, uChanged at 40, and lParam at 56 after padding behind
// the 8-byte ptAction; uChanged holds LVIF_* bits naming what changed.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

// Shares the NMLISTVIEW prefix and adds uKeyFlags at 64, so a handler may read the NMLISTVIEW
// fields through either type.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;

typedef struct tagLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
} NMLVDISPINFOW, *LPNMLVDISPINFOW;

// pt goes in, in client coordinates; flags, iItem and iSubItem come back, with iItem -1 when no
// item is hit.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;

static_assert(sizeof(LVITEMA) == 88 && offsetof(LVITEMA, pszText) == 24 && offsetof(LVITEMA, lParam) == 40 && sizeof(LVITEMW) == 88);
static_assert(sizeof(LVCOLUMNA) == 56 && offsetof(LVCOLUMNA, pszText) == 16 && offsetof(LVCOLUMNA, iSubItem) == 28);
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, uChanged) == 40 && offsetof(NMLISTVIEW, lParam) == 56);
static_assert(sizeof(NMITEMACTIVATE) == 72 && sizeof(NMLVDISPINFOA) == 112 && sizeof(LVHITTESTINFO) == 24);

// These wrappers always use SendMessageW; the messages carry no strings, so the character set does
// not change their meaning.
#define ListView_SetExtendedListViewStyle(hwnd, ex) \
  static_cast<DWORD>(SendMessageW((hwnd), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex)))
#define ListView_GetItemCount(hwnd) static_cast<int>(SendMessageW((hwnd), LVM_GETITEMCOUNT, 0, 0))
#define ListView_DeleteAllItems(hwnd) static_cast<BOOL>(SendMessageW((hwnd), LVM_DELETEALLITEMS, 0, 0))
// The flags travel in the low word of lParam; ListView_GetNextItem(h, -1, LVNI_SELECTED) returns
// the first selected index, or -1 when there is none.
#define ListView_GetNextItem(hwnd, i, flags) \
  static_cast<int>(SendMessageW((hwnd), LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<int>(i)), MAKELPARAM((flags), 0)))

// Trackbar.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
// TBM_SETRANGE packs min and max into 16-bit halves of lParam through MAKELPARAM; larger ranges
// need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
// TB_* codes arrive in the low word of the WM_HSCROLL or WM_VSCROLL wParam that a trackbar sends
// to its parent.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Up-down.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
// UDM_SETPOS and UDM_GETPOS carry 16-bit positions; the 32-bit messages below take full ints, with
// SETRANGE32 using wParam for the low end and lParam for the high end.
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UDN_FIRST (0U - 721)
// UDN_DELTAPOS is 0U - 722, one below UDN_FIRST.
#define UDN_DELTAPOS (UDN_FIRST - 1)

// iPos is the current position and iDelta the proposed step; a nonzero return from the parent's
// handler stops the change.
typedef struct _NM_UPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
} NMUPDOWN, *LPNMUPDOWN;
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iDelta) == 28);

// Tab control.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
// Insert is TCM_FIRST + 62 and get is TCM_FIRST + 60; the order of the lines here does not follow
// the numbering.
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCIF_TEXT 0x0001
#define TCN_FIRST (0U - 550U)
// TCN_SELCHANGING comes before the tab switch and TCN_SELCHANGE after it, so a page can be hidden
// on the first and the new one shown on the second.
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

// Layout: three 32-bit fields, four bytes of padding, pszText at 16, then cchTextMax and iImage,
// with lParam at 32, for 40 bytes.
typedef struct tagTCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMW, *LPTCITEMW;
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16);

#ifdef UNICODE
// The undecorated names pick the W forms only when UNICODE is defined; the tab control has no such
// switch and is used through its W names.
#  define LVITEM LVITEMW
#  define LVCOLUMN LVCOLUMNW
#  define NMLVDISPINFO NMLVDISPINFOW
#  define LVM_INSERTITEM LVM_INSERTITEMW
#  define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#  define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#  define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#  define LVN_GETDISPINFO LVN_GETDISPINFOW
#  define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#else
#  define LVITEM LVITEMA
#  define LVCOLUMN LVCOLUMNA
#  define NMLVDISPINFO NMLVDISPINFOA
#  define LVM_INSERTITEM LVM_INSERTITEMA
#  define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#  define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#  define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#  define LVN_GETDISPINFO LVN_GETDISPINFOA
#  define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#endif
